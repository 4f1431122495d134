#pragma once

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <functional>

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
    // The focus changes the look (see paintFocusRing).
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The ring a tab that has the keyboard's focus draws inside its box.
    void paintFocusRing(QPainter &painter, const QRectF &box, qreal radius) const;
};

// Makes `tabs` one keyboard group: a step from one tab focuses and clicks its
// neighbour (no wrap-around).
void linkTabSteps(const QList<TabButton *> &tabs);

// Gives `bar` `count` tabs made by `make` in place of `tabs` (when the count
// differs), added to its layout in order, each reporting its index to
// `selected` when clicked, linked for the arrow keys.
template <typename Tab>
void remakeTabs(QList<Tab *> &tabs, qsizetype count, QWidget *bar, const std::function<Tab *()> &make,
                const std::function<void(int)> &selected) {
    if (count == tabs.size()) return;
    qDeleteAll(tabs);
    tabs.clear();
    QList<TabButton *> group;
    for (qsizetype i = 0; i < count; ++i) {
        Tab *tab = make();
        bar->layout()->addWidget(tab);
        QObject::connect(tab, &QAbstractButton::clicked, bar, [selected, i] { selected(static_cast<int>(i)); });
        tabs.append(tab);
        group.append(tab);
    }
    linkTabSteps(group);
}

} // namespace quaylet
