// SPDX-License-Identifier: MIT
#pragma once

// The dialogs only the window needs, on top of the message boxes every host shows: picking the
// year database file (or a transmittal file to check), confirming the folder of a run, saving
// the findings. The window shows real Qt dialogs; the
// tests answer them from a script.

#include <optional>
#include <string>

#include "util/Dialogs.h"

namespace korva {

struct OpenFileRequest {
    std::string title;         // "Locate the 2019 database to be used:"
    std::string filterName;    // "2019 Database"
    std::string filterPattern; // "FW2019.abs"
    std::string initialFolder; // empty: the dialog's own choice
};

struct FolderRequest {
    std::string title;      // "Confirm Folder for Transmittal ..."
    std::string baseFolder; // top of the tree; empty: the whole file system
    std::string selected;   // the folder selected when the dialog opens
};

struct SaveFileRequest {
    std::string title;         // "Save the findings as CSV"
    std::string filterName;    // "CSV files"
    std::string filterPattern; // "*.csv"
    std::string suggestedName; // the file name offered
};

// The result of the extra button of messageBoxWithExtra.
inline constexpr int kIdExtraButton = 100;

class WindowDialogs : public Dialogs {
public:
    // A message box of the given style with one more button after its own (for example "OK to
    // all" beside OK); returns kIdExtraButton for that button, else as messageBox. Escape gives
    // the result of the box's own first button.
    virtual int messageBoxWithExtra(const std::string& text, const std::string& title, unsigned style,
                                    const std::string& extraButton) = 0;
    // The chosen existing file's path (file-system bytes: the year database, a transmittal file to
    // check), or nothing when the user cancels.
    virtual std::optional<std::string> openFile(const OpenFileRequest& request) = 0;
    // The confirmed folder's path, or nothing when the user cancels.
    virtual std::optional<std::string> selectFolder(const FolderRequest& request) = 0;
    // The path to save to (an existing file's replacement confirmed), or nothing on cancel.
    virtual std::optional<std::string> saveFile(const SaveFileRequest& request) = 0;
};

} // namespace korva
