// SPDX-License-Identifier: MIT
#pragma once

// A run host that records every event of the run in order, and scripted dialogs that record
// every message: what the run tells its host, without a window.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "transmittal/RunHost.h"
#include "util/Dialogs.h"

namespace korva::test {

class RecordingHost : public RunHost, public Dialogs {
public:
    std::vector<std::string> events;
    // Called with each event as it is recorded; for a message, while it is up.
    std::function<void(const std::string&)> onEvent;
    // Each saved file's bytes as the run handed them to the host, in order.
    std::vector<std::string> savedBytes;
    // Asks the run to stop once this many files are saved (negative: never).
    int stopAfterFiles = -1;
    int savedFiles = 0;

    Dialogs& dialogs() override { return *this; }
    void runStarted() override { record("started"); }
    void clientStarted(const std::string& clientId, int forms) override
    {
        record("client " + clientId + " " + std::to_string(forms));
    }
    void formWritten() override { record("form"); }
    void fileBytes(std::string_view bytes) override { m_bytes.append(bytes); }
    void fileSaved(const std::string& path) override
    {
        ++savedFiles;
        savedBytes.push_back(std::exchange(m_bytes, {}));
        record("saved " + path);
    }
    void notice(const std::string& text) override { record("notice " + text); }
    bool stopRequested() override { return stopAfterFiles >= 0 && savedFiles >= stopAfterFiles; }
    void runEnded(RunEnd how) override
    {
        record(how == RunEnd::Completed ? "ended" : how == RunEnd::Stopped ? "stopped" : "failed");
    }

    void beep(BeepKind) override {}
    int messageBox(const std::string& text, const std::string& title, unsigned) override
    {
        record("message " + title + " " + text);
        return IdOk;
    }
    bool confirm(const std::string& text) override
    {
        record("confirm " + text);
        return false;
    }
    void error(const std::string& text) override { record("error " + text); }

private:
    std::string m_bytes;
    void record(const std::string& event)
    {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
    }
};

} // namespace korva::test
