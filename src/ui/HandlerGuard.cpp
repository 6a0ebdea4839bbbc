// SPDX-License-Identifier: MIT
#include "ui/HandlerGuard.h"

namespace korva {

namespace {
constexpr unsigned kStopIconOk = 0x10; // MB_ICONHAND | MB_OK
}

std::string DefaultReportText(const std::string& text)
{
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        return text + ".";
    return text;
}

void ReportError(Dialogs& dialogs, const std::string& title, const std::string& text) noexcept
{
    try {
        dialogs.messageBox(DefaultReportText(text), title, kStopIconOk);
    } catch (...) {
        // Nothing more can be shown; the handler has ended either way.
    }
}

} // namespace korva
