// SPDX-License-Identifier: MIT
// korva: the window. Splash first, then the main window, then the event loop until it closes.

#include <cstdio>
#include <cstring>

#include <QApplication>

#include "app/VersionText.h"

#include "ui/AppIcon.h"
#include "ui/QtDialogs.h"
#include "ui/TfmKORVAMain.h"
#include "ui/TfmKORVAStartup.h"

namespace {

constexpr const char* kUsage =
    "Usage: korva [OPTION]...\n"
    "Writes the District of Columbia's 1095-B and 1095-C transmittal files from the 2019 year\n"
    "database of FORMWRIGHT, in a window. It opens the database that FORMWRIGHT remembers; the\n"
    "find button of the path field opens another one.\n"
    "\n"
    "Options:\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Qt's own options (for example -platform NAME) are taken as well.\n"
    "The command-line twin, korva-cli, writes the same files without a window.\n";

// Prints the text; a standard output that cannot take it (a full disk) is a failure.
int print(const std::string& text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version answer at once, before any window: they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return print(kUsage);
        if (std::strcmp(argv[i], "--version") == 0)
            return print(korva::VersionText("korva"));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korva"));
    QApplication::setDesktopFileName(QStringLiteral("korva")); // the desktop entry, for its icon
    QApplication::setWindowIcon(korva::ApplicationIcon());

    korva::ShowStartup();
    korva::QtDialogs dialogs;
    korva::TfmKORVAMain fmKORVAMain(dialogs);
    dialogs.setOwner(&fmKORVAMain);
    if (korva::fmKORVAStartup) {
        korva::fmKORVAStartup->hide();
        korva::fmKORVAStartup->close(); // frees itself and clears fmKORVAStartup
    }
    fmKORVAMain.show();
    return QApplication::exec();
}
