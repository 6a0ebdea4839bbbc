// SPDX-License-Identifier: MIT
#pragma once

// The report-style client list with a check box per row: the pointer and the keyboard tick the
// row they are on, a name cut short shows in full as a hint, and the header runs to the right
// edge with "Client ID" above the ids (they start after the check boxes).

#include <functional>

#include <QHeaderView>
#include <QTableWidget>

namespace korva {

class ClientListView : public QTableWidget {
public:
    explicit ClientListView(QWidget* parent = nullptr);

    // Called with the row under the pointer when a double click lands on a row but not on its
    // check box (the check box's own clicks have ticked it already).
    std::function<void(int row)> onRowDoubleClick;

    static constexpr int kTickColumn = 0; // the column whose cells hold the check boxes (and the id)
    static constexpr int kNameColumn = 1;
    static constexpr int kCountColumn = 2;

    // Where the check box of a cell is drawn, in viewport coordinates; empty when it has none.
    QRect checkBoxRect(const QModelIndex& index) const;
    // How far from a cell's left edge its text starts, in the given column; the text keeps
    // textMargin() from the right edge.
    int textInset(int column) const;
    int textMargin() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void toggleTick(int row);
    bool showFullTextHint(const QPoint& at, const QPoint& global);
};

// The list's header: every section's text aligned with its column's values, and an empty
// section painted beyond the last one so that the header reaches the right edge.
class ClientListHeader : public QHeaderView {
public:
    explicit ClientListHeader(ClientListView& list);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    ClientListView& m_list;
};

} // namespace korva
