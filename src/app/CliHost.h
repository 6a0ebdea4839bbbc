// SPDX-License-Identifier: MIT
#pragma once

// korva-cli as the host of a transmittal run: each saved file's path goes to standard output in
// place of the success message, errors go to standard error after "korva-cli: ", and progress
// goes to standard error (a bar on a terminal, one line per client otherwise).

#include <cstdio>
#include <string>
#include <string_view>

#include "transmittal/RunHost.h"
#include "util/Dialogs.h"

namespace korva {

// Writes the bytes to standard output and flushes them; a failure (a closed pipe, a full disk)
// is a KorvaError, so that a script never takes a lost line for a written one.
void WriteStdout(std::string_view bytes);
// "korva-cli: " + text + line end on standard error.
void WriteError(std::string_view text);

class CliHost : public RunHost, public Dialogs {
public:
    explicit CliHost(bool progressBar);

    Dialogs& dialogs() override { return *this; }
    void runStarted() override {}
    void clientStarted(const std::string& clientId, int forms) override;
    void formWritten() override;
    void fileSaved(const std::string& path) override;
    void runEnded(RunEnd) override { endBar(); }

    void beep(BeepKind) override {}
    int messageBox(const std::string& text, const std::string& title, unsigned style) override;
    bool confirm(const std::string&) override { return false; }
    void error(const std::string& text) override;

private:
    int percent() const;
    void drawBar();
    void endBar();

    bool m_progressBar;
    bool m_barShown = false;
    std::string m_status;
    int m_total = 0;
    int m_completed = 0;
    int m_drawnPercent = -1;
};

} // namespace korva
