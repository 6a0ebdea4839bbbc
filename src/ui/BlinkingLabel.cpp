// SPDX-License-Identifier: MIT
#include "ui/BlinkingLabel.h"

namespace korva {

namespace {
constexpr int kBlinkMs = 500;
}

BlinkingLabel::BlinkingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    m_timer.setInterval(kBlinkMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { toggle(); });
    setBlinking(true);
}

void BlinkingLabel::setBlinking(bool blinking)
{
    if (blinking)
        m_timer.start();
    else
        m_timer.stop();
    m_lit = true;
    paintWith(QPalette::WindowText);
}

void BlinkingLabel::toggle()
{
    m_lit = !m_lit;
    paintWith(m_lit ? QPalette::WindowText : QPalette::Button);
}

void BlinkingLabel::paintWith(QPalette::ColorRole role)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     parentWidget() ? parentWidget()->palette().color(role) : QPalette().color(role));
    setPalette(colours);
}

} // namespace korva
