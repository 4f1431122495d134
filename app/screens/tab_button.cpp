/*
 * Gives tabs their keyboard and focus behaviour. Enter clicks the tab. Left and Right emit a step,
 * reversed in right-to-left layouts. Focus changes trigger a repaint, so a subclass calling
 * paintFocusRing shows or drops the ring. linkTabSteps ties the steps of a list of tabs together
 * by index.
 */
#include "app/screens/tab_button.h"

#include "app/screens/keyboard_focus.h"
#include "app/screens/theme.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace quaylet {

TabButton::TabButton(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TabButton::keyPressEvent(QKeyEvent *event) {
    // The keypad flag is masked out so keypad Enter and keypad arrows count as plain; any other
    // modifier falls through to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        int delta = event->key() == Qt::Key_Right ? 1 : -1;
        // In a right-to-left layout Right moves to the tab before, so the delta is flipped.
        if (layoutDirection() == Qt::RightToLeft) delta = -delta;
        emit stepRequested(delta);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TabButton::focusInEvent(QFocusEvent *event) {
    QAbstractButton::focusInEvent(event);
    update();
}

void TabButton::focusOutEvent(QFocusEvent *event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

void TabButton::paintFocusRing(QPainter &painter, const QRectF &box, qreal radius) const {
    if (!hasKeyboardFocus(this)) return;
    painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
}

void linkTabSteps(const QList<TabButton *> &tabs) {
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        // Each lambda holds a copy of the list and its own index. A step past either end does
        // nothing: from tab 0, -1 gives -1 and returns.
        QObject::connect(tabs[i], &TabButton::stepRequested, tabs[i], [tabs, i](int delta) {
            const qsizetype next = i + delta;
            if (next < 0 || next >= tabs.size()) return;
            tabs[next]->setFocus(Qt::TabFocusReason);
            // Clicked after focusing so the bar selects the tab just as a mouse click would, and
            // the new tab shows the ring.
            tabs[next]->click();
        });
    }
}

} // namespace quaylet
