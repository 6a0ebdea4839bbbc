// SPDX-License-Identifier: MIT
#include "ui/TfmKORVAStartup.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace korva {

TfmKORVAStartup* fmKORVAStartup = nullptr;

TfmKORVAStartup::TfmKORVAStartup()
    : QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    auto* label = new QLabel(QStringLiteral("Initializing..."), this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(32);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);

    setFixedSize(250, 43);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmKORVAStartup::~TfmKORVAStartup()
{
    if (fmKORVAStartup == this)
        fmKORVAStartup = nullptr;
}

TfmKORVAStartup* ShowStartup()
{
    fmKORVAStartup = new TfmKORVAStartup();
    fmKORVAStartup->show();
    fmKORVAStartup->repaint();
    QApplication::processEvents();
    return fmKORVAStartup;
}

} // namespace korva
