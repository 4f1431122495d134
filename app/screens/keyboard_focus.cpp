#include "app/screens/keyboard_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyle>
#include <QWidget>

namespace quaylet {

namespace {

constexpr auto focusProperty = "keyboardFocus";

class KeyboardFocusMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeyboard = event->type() == QEvent::FocusIn &&
                                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                 reason == Qt::ShortcutFocusReason);
        if (widget->property(focusProperty).toBool() == byKeyboard) return false;
        widget->setProperty(focusProperty, byKeyboard);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
        return false;
    }
};

} // namespace

void installKeyboardFocusMarker(QApplication &app) {
    static KeyboardFocusMarker *marker = nullptr;
    if (marker) return;
    marker = new KeyboardFocusMarker(&app);
    app.installEventFilter(marker);
}

bool hasKeyboardFocus(const QWidget *widget) { return widget->hasFocus() && widget->property(focusProperty).toBool(); }

} // namespace quaylet
