// SPDX-License-Identifier: MIT
#pragma once

// The one door through which KORVA talks to the user in dialogs. The window installs an
// implementation that shows real Qt dialogs; tests install one that answers from a script;
// korva-cli installs one that writes to the terminal.

#include <string>

namespace korva {

// The standard results of a message box (the Windows codes).
enum MessageBoxResult : int { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

enum class BeepKind { Default, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void beep(BeepKind kind) = 0;
    // A message box with the given Windows style code (icon, buttons, default button); returns
    // one of MessageBoxResult.
    virtual int messageBox(const std::string& text, const std::string& title, unsigned style) = 0;
    // The standard confirmation dialog: question icon, title "Confirm", Yes and No. True only for Yes.
    virtual bool confirm(const std::string& text) = 0;
    // The standard error dialog: error icon, title "Error", one OK button.
    virtual void error(const std::string& text) = 0;
};

// The Windows style code of a message box from the three index tables, with MB_TOPMOST and
// MB_SETFOREGROUND added: button set 1, default 0, icon 2 gives 0x50040.
unsigned MessageBoxStyle(unsigned buttonSet, unsigned defaultButton, unsigned icon);

int ShowMessageBox(Dialogs& dialogs, const std::string& text, const std::string& title, unsigned buttonSet,
                   unsigned defaultButton, unsigned icon);

// The confirmation question: the text, a blank line and "Okay to proceed?".
bool ConfirmProceed(Dialogs& dialogs, const std::string& text);

// Error beep, the text in the "Error" dialog (with a closing "." unless it ends in "!" or "."),
// then the silent abort.
[[noreturn]] void ErrorAbort(Dialogs& dialogs, const std::string& text);

} // namespace korva
