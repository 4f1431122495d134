#include "app/screens/tab_button.h"

#include <QKeyEvent>

namespace quaylet {

TabButton::TabButton(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TabButton::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        int delta = event->key() == Qt::Key_Right ? 1 : -1;
        if (layoutDirection() == Qt::RightToLeft) delta = -delta;
        emit stepRequested(delta);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void linkTabSteps(const QList<TabButton *> &tabs) {
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        QObject::connect(tabs[i], &TabButton::stepRequested, tabs[i], [tabs, i](int delta) {
            const qsizetype next = i + delta;
            if (next < 0 || next >= tabs.size()) return;
            tabs[next]->setFocus(Qt::TabFocusReason);
            tabs[next]->click();
        });
    }
}

} // namespace quaylet
