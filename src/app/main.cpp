// SPDX-License-Identifier: MIT
// korva: the window. Splash first, then the main window, then the event loop until it closes.

#include <QApplication>

#include "ui/AppIcon.h"
#include "ui/QtDialogs.h"
#include "ui/TfmKORVAMain.h"
#include "ui/TfmKORVAStartup.h"

int main(int argc, char* argv[])
{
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
