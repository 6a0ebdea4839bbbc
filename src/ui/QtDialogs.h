// SPDX-License-Identifier: MIT
#pragma once

// The real dialogs of the window: Qt message boxes and file dialogs.

#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "ui/WindowDialogs.h"

namespace korva {

// How a Windows message-box style code shows in Qt: the icon, the buttons in their Windows
// order (each with the result code it gives) and the default button.
struct MessageBoxLayout {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

MessageBoxLayout DecodeMessageBoxStyle(unsigned style);

// Why the folder dialog refuses a chosen folder: empty when it is the base folder or lies below
// it (or there is no base), else a message naming the allowed folder and the chosen one.
std::string FolderRefusal(const std::string& chosen, const std::string& base);

class QtDialogs : public WindowDialogs {
public:
    // The owner window of every dialog (may be set later, or be null).
    void setOwner(QWidget* owner) { m_owner = owner; }

    void beep(BeepKind kind) override;
    int messageBox(const std::string& text, const std::string& title, unsigned style) override;
    int messageBoxWithExtra(const std::string& text, const std::string& title, unsigned style,
                            const std::string& extraButton) override;
    bool confirm(const std::string& text) override;
    void error(const std::string& text) override;
    std::optional<std::string> openFile(const OpenFileRequest& request) override;
    std::optional<std::string> selectFolder(const FolderRequest& request) override;
    std::optional<std::string> saveFile(const SaveFileRequest& request) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace korva
