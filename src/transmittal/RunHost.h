// SPDX-License-Identifier: MIT
#pragma once

// What a transmittal run needs of the program that hosts it: the window is one host, korva-cli
// the other. The run itself holds no widget, so both write the same bytes.

#include <string>

namespace korva {

class Dialogs;

class RunHost {
public:
    virtual ~RunHost() = default;

    // The dialogs: the success message after each save, and ErrorAbort.
    virtual Dialogs& dialogs() = 0;
    // One pass of pending events (repaints of the status pane and the meter).
    virtual void processEvents() = 0;
    // Inputs enabled or disabled; disabled also refuses closing the window.
    virtual void setControlsEnabled(bool enabled) = 0;
    // The status pane: shown exactly while the text, trimmed, is not empty.
    virtual void setStatus(const std::string& text) = 0;
    virtual void setRecordTotal(int total) = 0;
    // The progress meter: total and completed count, shown or hidden.
    virtual void setMeter(int total, int completed) = 0;
    virtual void stepMeter() = 0;
    virtual void showMeter(bool visible) = 0;
    // The normal arrow pointer again (the window shows the hourglass while it works).
    virtual void restoreCursor() = 0;
};

} // namespace korva
