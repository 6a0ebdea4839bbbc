// SPDX-License-Identifier: MIT
#include "ui/MeterBar.h"

#include <QPainter>

namespace korva {

MeterBar::MeterBar(QWidget* parent)
    : QProgressBar(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted below
}

const QStaticText& MeterBar::label(const QString& text)
{
    auto found = m_labels.find(text);
    if (found == m_labels.end()) {
        found = m_labels.insert(text, QStaticText(text));
        found->setPerformanceHint(QStaticText::AggressiveCaching);
        found->prepare(QTransform(), font());
    }
    return *found;
}

void MeterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A sunken frame: dark along the top and left, light along the bottom and right.
    const QRect all = rect();
    painter.fillRect(all, palette().dark());
    painter.fillRect(all.adjusted(1, 1, 0, 0), palette().light());
    const QRect inside = all.adjusted(1, 1, -1, -1);
    const qint64 span = qint64(maximum()) - minimum();
    const qint64 done = qint64(value()) - minimum();
    const int filled = span > 0 ? static_cast<int>(inside.width() * qBound<qint64>(0, done, span) / span) : 0;
    const QRect bar(inside.topLeft(), QSize(filled, inside.height()));
    painter.fillRect(inside, palette().base());
    painter.fillRect(bar, palette().highlight());
    if (!isTextVisible())
        return;
    const QStaticText& shown = label(text());
    const QSizeF size = shown.size();
    const QPointF at(inside.x() + (inside.width() - size.width()) / 2,
                     inside.y() + (inside.height() - size.height()) / 2);
    // The text in the base's text colour, and in the highlight's where the bar has reached.
    painter.setPen(palette().color(QPalette::Text));
    painter.setClipRect(inside.adjusted(filled, 0, 0, 0));
    painter.drawStaticText(at, shown);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setClipRect(bar);
    painter.drawStaticText(at, shown);
}

} // namespace korva
