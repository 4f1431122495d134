#pragma once

#include "app/screens/icons.h"

#include <QToolButton>
#include <functional>

namespace quaylet {

// The icon buttons of the app bars and tool rows: exactly 34 wide and 40
// high, with a tooltip (also its accessible name), disabled while it has no
// action. setAction updates it in place.
class CompactActionButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr QSize buttonSize{34, 40};
    static constexpr int iconSize = 22;

    explicit CompactActionButton(QWidget *parent = nullptr);

    void setAction(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip);
    icons::Icon icon() const { return icon_; }

private:
    icons::Icon icon_ = icons::Icon::apps;
    bool hasIcon_ = false;
    std::function<void()> onPressed_;
};

CompactActionButton *compactActionButton(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip,
                                         QWidget *parent = nullptr);

} // namespace quaylet
