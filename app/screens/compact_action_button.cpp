/*
 * A small fixed-size tool button whose icon, action and tooltip can be replaced at any time
 * through setAction. Its clicked handler calls whatever action is current, and the button is
 * disabled while the action is empty.
 */
#include "app/screens/compact_action_button.h"

namespace quaylet {

namespace {

constexpr QRgb ink = 0xFF2A3447;
constexpr QRgb disabledInk = 0xFFB4BCCB;

} // namespace

CompactActionButton::CompactActionButton(QWidget *parent) : QToolButton(parent) {
    setFixedSize(buttonSize);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(iconSize, iconSize));
    connect(this, &QToolButton::clicked, this, [this] {
        // The copy keeps the running function alive if it calls setAction and replaces onPressed_.
        const auto run = onPressed_; // the action may replace it
        if (run) run();
    });
}

void CompactActionButton::setAction(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip) {
    // The icon is drawn only on the first call or when it changes, not on every action update.
    if (!hasIcon_ || icon != icon_) {
        const QIcon drawn = icons::toIcon(icon, iconSize, QColor::fromRgba(ink), QColor::fromRgba(disabledInk));
        setIcon(drawn);
        icon_ = icon;
        hasIcon_ = true;
    }
    onPressed_ = std::move(onPressed);
    // An empty function disables the button.
    setEnabled(static_cast<bool>(onPressed_));
    setToolTip(tooltip);
    // The tooltip doubles as the accessible name, the button showing only an icon.
    setAccessibleName(tooltip);
}

CompactActionButton *compactActionButton(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip,
                                         QWidget *parent) {
    auto *button = new CompactActionButton(parent);
    button->setAction(icon, std::move(onPressed), tooltip);
    return button;
}

} // namespace quaylet
