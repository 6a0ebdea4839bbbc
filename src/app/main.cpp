// SPDX-License-Identifier: MIT
// korva: the window. Splash first, then the main window, then the event loop until it closes.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "db/EngineVersion.h"

#include "ui/AppIcon.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/QtDialogs.h"
#include "ui/TfmKORVAMain.h"
#include "ui/TfmKORVAStartup.h"

namespace {

constexpr const char* kUsage =
    "Usage: korva [OPTION]... [FILE]\n"
    "Writes the District of Columbia's 1095-B and 1095-C transmittal files from the 2019 year\n"
    "database of FORMWRIGHT, in a window. It opens the database that FORMWRIGHT remembers; the\n"
    "find button of the path field opens another one. A FILE named here, or dropped on the window,\n"
    "is opened as the find button opens it.\n"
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

// Qt ends the process (abort) when it cannot reach a window system; while the application starts,
// KORVA says so in its own words and ends with status 1.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs("korva: cannot open the window: no display could be reached (is DISPLAY set?).\n"
                   "korva-cli writes the same files without a window.\n",
                   stderr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// What is left of the command line after Qt took its own options: at most one FILE. Returns the
// exit status of a usage error, or nothing.
std::optional<int> readArguments(const QStringList& arguments, std::vector<std::string>& files)
{
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "korva: unknown option '%s'\nTry 'korva --help' for more information.\n",
                         argument.toLocal8Bit().constData());
            return 2;
        } else {
            files.push_back(korva::PathBytes(argument));
        }
    }
    if (files.size() > 1) {
        std::fputs("korva: one database at a time: name one FILE\nTry 'korva --help' for more information.\n", stderr);
        return 2;
    }
    return std::nullopt;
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
    qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    std::vector<std::string> files;
    if (const std::optional<int> status = readArguments(QApplication::arguments(), files))
        return *status;
    QApplication::setApplicationName(QStringLiteral("korva"));
    QApplication::setDesktopFileName(QStringLiteral("korva")); // the desktop entry, for its icon
    QApplication::setWindowIcon(korva::ApplicationIcon());

    korva::ShowStartup();
    korva::QtDialogs dialogs;
    korva::TfmKORVAMain fmKORVAMain(dialogs);
    dialogs.setOwner(&fmKORVAMain);
    fmKORVAMain.RestoreWindowSettings();
    if (korva::fmKORVAStartup) {
        korva::fmKORVAStartup->hide();
        korva::fmKORVAStartup->close(); // frees itself and clears fmKORVAStartup
    }
    fmKORVAMain.show();
    if (!files.empty())
        korva::Guarded(dialogs, korva::kApplicationTitle, [&] { fmKORVAMain.OpenChosenDatabase(files.front()); });
    return QApplication::exec();
}
