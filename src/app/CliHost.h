// SPDX-License-Identifier: MIT
#pragma once

// korva-cli as the host of a transmittal run: each saved file's path goes to standard output in
// place of the success message (or, with --format json, one document at the end), errors go to
// standard error after "korva-cli: ", and progress goes to standard error (the position in the
// run beside a bar per client on a terminal, one line per client otherwise) unless quiet.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "db/Schema.h"
#include "transmittal/ClientList.h"
#include "transmittal/RunHost.h"
#include "util/Dialogs.h"
#include "util/Sha256.h"

namespace korva {

class YearDatabase;
struct YearQueries;

// The year database to open: the one given on the command line, else the one FORMWRIGHT remembers.
std::string DatabasePath(const std::string& given);

// Writes the bytes to standard output and flushes them; a failure (a closed pipe, a full disk)
// is a KorvaError, so that a script never takes a lost line for a written one.
void WriteStdout(std::string_view bytes);
// "korva-cli: " + text + line end on standard error.
void WriteError(std::string_view text);

// The family's clients as the window lists them; a table left out of the list is named on
// standard error.
std::vector<ClientListEntry> ListedClients(YearDatabase& db, YearQueries& queries, Family family);

// One saved file, as --format json reports it.
struct WrittenFile {
    std::string path;
    std::string client;
    int forms = 0;
    std::uint64_t bytes = 0;
    std::string sha256; // lower-case hex; only with --format json
};

class CliHost : public RunHost, public Dialogs {
public:
    struct Settings {
        bool progressBar = false; // standard error is a terminal
        bool quiet = false;
        bool json = false;
        int clients = 0;            // in the whole run
        bool clientsAtMost = false; // clients is only the most there can be (write --all)
    };
    explicit CliHost(Settings settings);

    Dialogs& dialogs() override { return *this; }
    void runStarted() override {}
    void clientStarted(const std::string& clientId, int forms) override;
    void formWritten() override;
    void fileBytes(std::string_view bytes) override;
    void fileSaved(const std::string& path) override;
    void notice(const std::string& text) override;
    void runEnded(RunEnd) override { endBar(); }

    void beep(BeepKind) override {}
    int messageBox(const std::string& text, const std::string& title, unsigned style) override;
    bool confirm(const std::string&) override { return false; }
    void error(const std::string& text) override;

    // The files saved so far, in order.
    const std::vector<WrittenFile>& written() const { return m_written; }
    // "wrote 3 files for 3 clients: 125 forms, 45312 bytes in 0.84 s" (standard error, unless quiet).
    void printSummary() const;
    // The JSON document of the files saved so far (standard output).
    void printJson() const;

private:
    int percent() const;
    void drawBar();
    void endBar();

    Settings m_settings;
    std::chrono::steady_clock::time_point m_started;
    std::vector<WrittenFile> m_written;
    std::uint64_t m_fileBytes = 0; // of the file being written
    Sha256 m_sha256;
    std::string m_client;
    int m_index = 0; // of the current client, from 1
    bool m_barShown = false;
    std::string m_status;
    int m_total = 0;
    int m_completed = 0;
    int m_drawnPercent = -1;
};

} // namespace korva
