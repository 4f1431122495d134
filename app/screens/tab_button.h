#pragma once

#include <QAbstractButton>

namespace quaylet {

// The base of every tab of the tab bars and the navigation bar: a checkable
// button, so accessibility tools read it as a button with its selected state,
// whose state only its bar sets (a click reports, never unchecks). Space and
// Enter activate it; Left and Right ask the bar for the neighbouring tab.
class TabButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabButton(QWidget *parent = nullptr);

signals:
    // -1 for the tab before, +1 for the one after, in reading order.
    void stepRequested(int delta);

protected:
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent *event) override;
};

// Makes `tabs` one keyboard group: a step from one tab focuses and clicks its
// neighbour (no wrap-around).
void linkTabSteps(const QList<TabButton *> &tabs);

} // namespace quaylet
