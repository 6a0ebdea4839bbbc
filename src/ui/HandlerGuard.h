// SPDX-License-Identifier: MIT
#pragma once

// Every event handler of the window runs inside Guarded: no exception may travel back into Qt's
// event dispatch. The silent abort ends the handler quietly (the user has been told already);
// anything else gets the default error report, and the window stays usable.

#include <exception>
#include <string>
#include <utility>

#include "util/Dialogs.h"
#include "util/Errors.h"

namespace korva {

// The report's text: the error's text with a "." appended when its last character sorts after
// "." (a letter or a digit, for example); an empty text stays empty.
std::string DefaultReportText(const std::string& text);

// The default error report: stop icon, one OK button, the application title, DefaultReportText.
void ReportError(Dialogs& dialogs, const std::string& title, const std::string& text) noexcept;

template <class Handler>
void Guarded(Dialogs& dialogs, const std::string& title, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        ReportError(dialogs, title, e.what());
    } catch (...) {
        ReportError(dialogs, title, "An unexpected error occurred");
    }
}

} // namespace korva
