// SPDX-License-Identifier: MIT
#pragma once

// The run's progress meter: a sunken bar filled with the highlight colour and its whole percent
// written across it. It repaints a hundred times per client while the run holds the thread, so it
// paints itself in a few plain fills instead of the desktop style's gradients and text layout.

#include <QHash>
#include <QProgressBar>
#include <QStaticText>

namespace korva {

class MeterBar : public QProgressBar {
public:
    explicit MeterBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QStaticText& label(const QString& text);

    QHash<QString, QStaticText> m_labels; // each text laid out once ("0%" to "100%")
};

} // namespace korva
