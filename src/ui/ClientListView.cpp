// SPDX-License-Identifier: MIT
#include "ui/ClientListView.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace korva {

ClientListView::ClientListView(QWidget* parent)
    : QTableWidget(parent)
{
    setHorizontalHeader(new ClientListHeader(*this));
}

QRect ClientListView::checkBoxRect(const QModelIndex& index) const
{
    if (!index.isValid() || !index.data(Qt::CheckStateRole).isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

int ClientListView::textInset(int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, columnWidth(column), verticalHeader()->defaultSectionSize());
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (column == kTickColumn)
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).left() + textMargin();
}

int ClientListView::textMargin() const
{
    // The margin the item painting leaves on each side of a text.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

void ClientListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's view sends the double click to the row under the pointer, but a click on a check
    // box does not make its row current: the row is taken from the pointer, never from the
    // selection.
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool onCheckBox = checkBoxRect(index).contains(at);
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && !onCheckBox && onRowDoubleClick)
        onRowDoubleClick(index.row());
}

void ClientListView::keyPressEvent(QKeyEvent* event)
{
    // Space ticks the current row whichever of its cells is current (only the first holds the
    // check box, so Qt alone would tick it only from there).
    const bool tickKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    if (tickKey && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        toggleTick(currentIndex().row());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ClientListView::focusInEvent(QFocusEvent* event)
{
    // Reached by the keyboard, the list shows where Space will tick: the first row when none is
    // current yet. A click sets its own row.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                            event->reason() == Qt::ShortcutFocusReason;
    if (byKeyboard && !currentIndex().isValid() && rowCount() > 0)
        setCurrentCell(0, kTickColumn);
    QTableWidget::focusInEvent(event);
}

void ClientListView::toggleTick(int row)
{
    if (QTableWidgetItem* caption = item(row, kTickColumn))
        caption->setCheckState(caption->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool ClientListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!showFullTextHint(help->pos(), help->globalPos()))
            QToolTip::hideText();
        event->accept();
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

bool ClientListView::showFullTextHint(const QPoint& at, const QPoint& global)
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return false;
    // The same layout the view paints with: the text is cut when it does not fit its rectangle.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.text = index.data(Qt::DisplayRole).toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const QString shown =
        option.fontMetrics.elidedText(option.text, textElideMode(), textRect.width() - 2 * textMargin());
    if (shown == option.text)
        return false;
    QToolTip::showText(global, option.text, viewport(), option.rect);
    return true;
}

ClientListHeader::ClientListHeader(ClientListView& list)
    : QHeaderView(Qt::Horizontal, &list)
    , m_list(list)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ClientListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The label where the column's values are: left-aligned labels start with their values,
    // centred ones are centred over the same width.
    option.rect = rect.adjusted(m_list.textInset(logicalIndex), 0, -m_list.textMargin(), 0);
    painter->setFont(font()); // the header's own face, whatever the painter started with
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
}

void ClientListHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    const int last = logicalIndexAt(length() - 1);
    const int end = last < 0 ? 0 : sectionViewportPosition(last) + sectionSize(last);
    if (end >= viewport()->width())
        return;
    QPainter painter(viewport());
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(end, 0, viewport()->width() - end, viewport()->height());
    option.position = QStyleOptionHeader::End;
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
}

} // namespace korva
