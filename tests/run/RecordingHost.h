// SPDX-License-Identifier: MIT
#pragma once

// A run host that records what the run asks of the window, and scripted dialogs that record
// every message: the window's part of a run, without the window.

#include <functional>
#include <string>
#include <vector>

#include "transmittal/RunHost.h"
#include "util/Dialogs.h"

namespace korva::test {

class RecordingHost : public RunHost, public Dialogs {
public:
    std::vector<std::string> events;
    // Called with each event as it is recorded; for a message, while it is up.
    std::function<void(const std::string&)> onEvent;

    Dialogs& dialogs() override { return *this; }
    void processEvents() override { record("processEvents"); }
    void setControlsEnabled(bool enabled) override { record(enabled ? "enabled" : "disabled"); }
    void setStatus(const std::string& text) override { record("status " + text); }
    void setRecordTotal(int total) override { record("total " + std::to_string(total)); }
    void setMeter(int total, int completed) override
    {
        record("meter " + std::to_string(total) + " " + std::to_string(completed));
    }
    void stepMeter() override { record("step"); }
    void showMeter(bool visible) override { record(visible ? "meter shown" : "meter hidden"); }
    void restoreCursor() override { record("cursor"); }

    void beep(BeepKind) override {}
    int messageBox(const std::string& text, const std::string& title, unsigned) override
    {
        record(title + " " + text);
        return IdOk;
    }
    bool confirm(const std::string& text) override
    {
        record("confirm " + text);
        return false;
    }
    void error(const std::string& text) override { record("error " + text); }

private:
    void record(const std::string& event)
    {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
    }
};

} // namespace korva::test
