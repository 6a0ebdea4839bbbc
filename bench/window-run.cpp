// SPDX-License-Identifier: MIT
// The window's transmittal run, driven as a user would but with every dialog answered at once:
// the window opens the remembered year database, the family is chosen, every client is ticked,
// Begin is pressed, the folder is confirmed and each success message is closed at once. For the
// benchmark's comparison with korva-cli write --all on the same database (bench/window).
//
// Usage: korva-window-run FAMILY OUTPUT-FOLDER      (1095-B or 1095-C; run with
//        QT_QPA_PLATFORM=offscreen and XDG_CONFIG_HOME holding the remembered path)

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "ui/TfmKORVAMain.h"
#include "ui/WindowDialogs.h"

namespace {

class AnsweringDialogs : public korva::WindowDialogs {
public:
    explicit AnsweringDialogs(std::string folder)
        : m_folder(std::move(folder))
    {}
    int successes = 0;
    int failures = 0;

    void beep(korva::BeepKind) override {}
    int messageBox(const std::string& text, const std::string& title, unsigned) override
    {
        if (title == korva::kSuccessCaption) {
            ++successes;
        } else {
            ++failures;
            std::fprintf(stderr, "korva-window-run: %s: %s\n", title.c_str(), text.c_str());
        }
        return korva::IdOk;
    }
    int messageBoxWithExtra(const std::string& text, const std::string& title, unsigned style,
                            const std::string&) override
    {
        return messageBox(text, title, style);
    }
    bool confirm(const std::string&) override { return true; }
    void error(const std::string& text) override
    {
        ++failures;
        std::fprintf(stderr, "korva-window-run: %s\n", text.c_str());
    }
    std::optional<std::string> openFile(const korva::OpenFileRequest&) override { return std::nullopt; }
    std::optional<std::string> selectFolder(const korva::FolderRequest&) override { return m_folder; }
    std::optional<std::string> saveFile(const korva::SaveFileRequest&) override { return std::nullopt; }

private:
    std::string m_folder;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || (std::strcmp(argv[1], "1095-B") != 0 && std::strcmp(argv[1], "1095-C") != 0)) {
        std::fprintf(stderr, "usage: korva-window-run 1095-B|1095-C OUTPUT-FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    AnsweringDialogs dialogs(argv[2]);
    korva::TfmKORVAMain window(dialogs);
    window.show();
    (std::strcmp(argv[1], "1095-B") == 0 ? window.b1095b : window.b1095c)->click();
    const int clients = window.ListView->rowCount();
    for (int row = 0; row < clients; ++row)
        window.ListView->item(row, 0)->setCheckState(Qt::Checked);
    window.btOK->click();
    if (dialogs.failures > 0 || clients == 0 || dialogs.successes != clients) {
        std::fprintf(stderr, "korva-window-run: %d of %d files written\n", dialogs.successes, clients);
        return 1;
    }
    return 0;
}
