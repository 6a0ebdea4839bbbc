// SPDX-License-Identifier: MIT
#pragma once

// A bold label whose text flashes on and off by alternating its colour with the button face.

#include <QLabel>
#include <QTimer>

namespace korva {

class BlinkingLabel : public QLabel {
public:
    explicit BlinkingLabel(const QString& text, QWidget* parent = nullptr);

    void setBlinking(bool blinking);
    bool blinking() const { return m_timer.isActive(); }

private:
    void toggle();
    void paintWith(QPalette::ColorRole role);

    QTimer m_timer;
    bool m_lit = true;
};

} // namespace korva
