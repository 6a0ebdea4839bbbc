// SPDX-License-Identifier: MIT
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

#include "ui/DisplayText.h"

namespace korva {

namespace {
using Button = QMessageBox::StandardButton;
using ButtonSet = std::vector<std::pair<Button, int>>;

QMessageBox::Icon iconOf(unsigned style)
{
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

ButtonSet buttonsOf(unsigned style)
{
    switch (style & 0x0F) {
    case 0x1:
        return {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
    case 0x2:
        return {{QMessageBox::Abort, IdAbort}, {QMessageBox::Retry, IdRetry}, {QMessageBox::Ignore, IdIgnore}};
    case 0x3:
        return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
    case 0x4:
        return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
    case 0x5:
        return {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
    default:
        return {{QMessageBox::Ok, IdOk}};
    }
}

// True when the folder is the base folder or lies below it (any folder when there is no base).
bool isInside(const QString& folder, const QString& base)
{
    if (base.isEmpty())
        return true;
    QString top = QDir::cleanPath(base);
    if (!top.endsWith(QLatin1Char('/')))
        top += QLatin1Char('/');
    return (QDir::cleanPath(folder) + QLatin1Char('/')).startsWith(top);
}
} // namespace

std::string FolderRefusal(const std::string& chosen, const std::string& base)
{
    if (isInside(PathText(chosen), PathText(base)))
        return {};
    return "The transmittal files of this database are written to\r\n\r\n" + base +
           "\r\n\r\nor a folder inside it. The folder chosen is outside it:\r\n\r\n" + chosen;
}

MessageBoxLayout DecodeMessageBoxStyle(unsigned style)
{
    MessageBoxLayout layout;
    layout.icon = iconOf(style);
    layout.buttons = buttonsOf(style);
    // The default button is counted from the first; one past the last falls back to the first.
    const std::size_t index = (style >> 8) & 0x0F;
    layout.defaultButton = layout.buttons.at(index < layout.buttons.size() ? index : 0).first;
    return layout;
}

void QtDialogs::beep(BeepKind) { QApplication::beep(); }

int QtDialogs::messageBox(const std::string& text, const std::string& title, unsigned style)
{
    return messageBoxWithExtra(text, title, style, {});
}

int QtDialogs::messageBoxWithExtra(const std::string& text, const std::string& title, unsigned style,
                                   const std::string& extraButton)
{
    const MessageBoxLayout layout = DecodeMessageBoxStyle(style);
    QMessageBox box(layout.icon, DisplayText(title), DisplayText(text), QMessageBox::NoButton, m_owner);
    for (const auto& [button, result] : layout.buttons)
        box.addButton(button);
    box.setDefaultButton(layout.defaultButton);
    QPushButton* extra = nullptr;
    if (!extraButton.empty()) {
        extra = box.addButton(DisplayText(extraButton), QMessageBox::AcceptRole);
        // Two accepting buttons leave Qt without an Escape button: Escape is the first button's.
        if (QMessageBox::StandardButton first = layout.buttons.front().first; box.escapeButton() == nullptr)
            box.setEscapeButton(box.button(first));
    }
    box.exec();
    if (extra != nullptr && box.clickedButton() == extra)
        return kIdExtraButton;
    const Button clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, result] : layout.buttons)
        if (button == clicked)
            return result;
    return IdCancel;
}

bool QtDialogs::confirm(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), DisplayText(text),
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    return box.clickedButton() != nullptr && box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

void QtDialogs::error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), DisplayText(text), QMessageBox::Ok, m_owner);
    box.exec();
}

std::optional<std::string> QtDialogs::openFile(const OpenFileRequest& request)
{
    const QString filter =
        DisplayText(request.filterName) + QStringLiteral(" (") + DisplayText(request.filterPattern) + QLatin1Char(')');
    QFileDialog dialog(m_owner, DisplayText(request.title), PathText(request.initialFolder), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PathBytes(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::saveFile(const SaveFileRequest& request)
{
    const QString filter =
        DisplayText(request.filterName) + QStringLiteral(" (") + DisplayText(request.filterPattern) + QLatin1Char(')');
    QFileDialog dialog(m_owner, DisplayText(request.title), DisplayText(request.suggestedName), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PathBytes(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::selectFolder(const FolderRequest& request)
{
    const QString base = PathText(request.baseFolder);
    QString start = PathText(request.selected);
    if (start.isEmpty() || !isInside(start, base))
        start = base.isEmpty() ? QDir::homePath() : base;
    for (;;) {
        QFileDialog dialog(m_owner, DisplayText(request.title), start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The tree starts at the base folder: stepping above it leads back into it.
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, base](const QString& folder) {
            if (!isInside(folder, base))
                dialog.setDirectory(base);
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const std::string chosen = PathBytes(dialog.selectedFiles().constFirst());
        const std::string refusal = FolderRefusal(chosen, request.baseFolder);
        if (refusal.empty())
            return chosen;
        // Said, not silently reopened: the dialog comes back at the allowed folder.
        messageBox(refusal, request.title, MessageBoxStyle(1, 0, 3));
        start = base;
    }
}

} // namespace korva
