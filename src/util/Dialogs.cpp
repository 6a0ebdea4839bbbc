// SPDX-License-Identifier: MIT
#include "util/Dialogs.h"

#include <array>
#include <cstdint>

#include "util/Errors.h"
#include "util/Text.h"

namespace korva {

namespace {
constexpr std::array<std::uint16_t, 6> kIconFlags{0x10, 0x10, 0x40, 0x30, 0x20, 0x30};
constexpr std::array<std::uint16_t, 6> kButtonFlags{0x2, 0x0, 0x1, 0x5, 0x4, 0x3};
constexpr std::array<std::uint16_t, 5> kDefaultButtonFlags{0x000, 0x000, 0x100, 0x200, 0x300};
constexpr unsigned kTopmost = 0x40000;
constexpr unsigned kSetForeground = 0x10000;

template <std::size_t N>
unsigned lookup(const std::array<std::uint16_t, N>& table, unsigned index)
{
    return index < N ? table[index] : 0;
}
} // namespace

unsigned MessageBoxStyle(unsigned buttonSet, unsigned defaultButton, unsigned icon)
{
    return lookup(kIconFlags, icon) + lookup(kButtonFlags, buttonSet) + lookup(kDefaultButtonFlags, defaultButton) +
           kTopmost + kSetForeground;
}

int ShowMessageBox(Dialogs& dialogs, const std::string& text, const std::string& title, unsigned buttonSet,
                   unsigned defaultButton, unsigned icon)
{
    dialogs.beep(BeepKind::Default);
    return dialogs.messageBox(text, title, MessageBoxStyle(buttonSet, defaultButton, icon));
}

bool ConfirmProceed(Dialogs& dialogs, const std::string& text)
{
    return dialogs.confirm(text + "\r\n\r\nOkay to proceed?");
}

void ErrorAbort(Dialogs& dialogs, const std::string& text)
{
    dialogs.beep(BeepKind::Error);
    const bool exclaims = !text.empty() && text.back() == '!';
    dialogs.error(exclaims ? text : AddPeriod(text));
    throw SilentAbort();
}

} // namespace korva
