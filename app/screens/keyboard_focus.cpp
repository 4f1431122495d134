#include "app/screens/keyboard_focus.h"

#include "app/screens/theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace quaylet {

namespace {

constexpr auto focusProperty = "keyboardFocus";

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

class KeyboardFocusMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        // Who moves the focus: the keyboard until the next press of a mouse button.
        case QEvent::KeyPress:
            if (!isModifier(static_cast<QKeyEvent *>(event)->key())) keyboardLast_ = true;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: keyboardLast_ = false; return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut: break;
        default: return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Tab and shortcuts are the keyboard's; any other move of the focus
        // that is not a click (a window coming back to the front, a dialog
        // opening, a control handing its focus on) is the keyboard's when the
        // last input was a key.
        const bool byKeyboard =
            event->type() == QEvent::FocusIn &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
             (reason != Qt::MouseFocusReason && keyboardLast_));
        if (widget->property(focusProperty).toBool() == byKeyboard) return false;
        widget->setProperty(focusProperty, byKeyboard);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
        return false;
    }

private:
    bool keyboardLast_ = false;
};

} // namespace

void installKeyboardFocusMarker(QApplication &app) {
    static KeyboardFocusMarker *marker = nullptr;
    if (marker) return;
    marker = new KeyboardFocusMarker(&app);
    app.installEventFilter(marker);
}

bool hasKeyboardFocus(const QWidget *widget) { return widget->hasFocus() && widget->property(focusProperty).toBool(); }

namespace {

// The card's ring: a child over the whole card that lets every press through.
class FocusRing : public QWidget {
public:
    FocusRing(QWidget *card, int radius) : QWidget(card), radius_(radius) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
    }

private:
    int radius_;
};

// Whether the focus of `widget`'s window lies in `widget` (the window need
// not be the active one).
bool focusIn(const QWidget *widget) {
    const QWidget *focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

FocusHome::FocusHome(QWidget *card, int radius) : QObject(card), card_(card), ring_(new FocusRing(card, radius)) {
    card_->installEventFilter(this);
}

bool FocusHome::holdsFocus() const { return card_->window()->focusWidget() == card_; }

void FocusHome::take(QWidget *control, bool returns) {
    if (!focusIn(control) || !card_->isVisible()) return;
    QWidget *focus = control->window()->focusWidget();
    const bool byKeyboard = focus->property(focusProperty).toBool();
    // The card takes no Tab stop of its own; it is only ever given the focus.
    card_->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    returnTo_ = returns ? focus : nullptr;
}

void FocusHome::giveBack(QWidget *control) {
    QWidget *back = returnTo_;
    if (!back || !(back == control || control->isAncestorOf(back)) || !holdsFocus()) return;
    if (!back->isEnabled() || !back->isVisibleTo(card_->window())) return;
    returnTo_ = nullptr;
    back->setFocus(card_->property(focusProperty).toBool() ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// Neither hands anything over unless the focus is where it goes from or to.
void FocusHome::setEnabled(QWidget *control, bool enabled) {
    if (!enabled) takeFrom(control);
    control->setEnabled(enabled);
    if (enabled) giveBack(control);
}

void FocusHome::setVisible(QWidget *control, bool visible) {
    if (!visible) takeFrom(control);
    control->setVisible(visible);
    if (visible) giveBack(control);
}

bool FocusHome::eventFilter(QObject *watched, QEvent *event) {
    if (watched == card_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // The marker has set the property before this filter runs. A
            // dialog sends itself a focus-in when it opens without a focus
            // widget: that is no focus the card holds.
            const bool show =
                event->type() == QEvent::FocusIn && holdsFocus() && card_->property(focusProperty).toBool();
            ring_->setGeometry(card_->rect());
            ring_->raise();
            ring_->setVisible(show);
            // Moved on within the window (not just the window left): the
            // control no longer takes it back.
            if (event->type() == QEvent::FocusOut && !holdsFocus()) returnTo_ = nullptr;
            break;
        }
        case QEvent::Resize: ring_->setGeometry(card_->rect()); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quaylet
