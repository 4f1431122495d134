/*
 * Implements a row widget that is activated as a whole and moved between with the arrow keys.
 * Mouse release, Enter, Return and Space all emit activated(). Up and Down move focus among the
 * visible direct-child rows of the same parent, ordered by their y position. paintEvent draws the
 * highlight or hover ground and a focus ring.
 */
#include "app/screens/selectable_row.h"

#include "app/screens/keyboard_focus.h"
#include "app/screens/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace quaylet {

namespace {

constexpr QRgb highlightBackground = 0xFFEAF0FF;

} // namespace

SelectableRow::SelectableRow(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover attributes make entering and leaving the row repaint it, which the hover ground in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
}

void SelectableRow::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

void SelectableRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ground is inset 4 px at the sides and 2 px at the top and bottom, so neighbouring rows
    // stay apart.
    const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (highlighted_ || underMouse()) {
        painter.setPen(Qt::NoPen);
        QColor ground = QColor::fromRgba(highlightBackground);
        // Hover without highlight shows the same colour at half opacity.
        if (!highlighted_) ground.setAlphaF(0.5);
        painter.setBrush(ground);
        painter.drawRoundedRect(area, 12, 12);
    }
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset another pixel, so the 2-px pen stays inside the ground's outline.
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 12, 12);
    }
}

void SelectableRow::mouseReleaseEvent(QMouseEvent *event) {
    // Fires only for a left-button release inside the row, so dragging off the row before
    // releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

void SelectableRow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Up: focusNeighbour(-1); return;
    case Qt::Key_Down: focusNeighbour(+1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit activated(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void SelectableRow::focusNeighbour(int step) {
    if (!parentWidget()) return;
    QList<SelectableRow *> rows;
    // Only direct, visible child rows of the same parent count; rows nested deeper or hidden are
    // skipped.
    for (SelectableRow *row : parentWidget()->findChildren<SelectableRow *>(Qt::FindDirectChildrenOnly)) {
        if (row->isVisibleTo(parentWidget())) rows << row;
    }
    // Sorted by y so the order follows the screen rather than creation order.
    std::sort(rows.begin(), rows.end(), [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    const qsizetype at = rows.indexOf(this);
    const qsizetype next = at + step;
    // Up on the first row or Down on the last does nothing.
    if (at >= 0 && next >= 0 && next < rows.size()) rows[next]->setFocus(Qt::TabFocusReason);
}

} // namespace quaylet
