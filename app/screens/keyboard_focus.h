#pragma once

class QApplication;
class QWidget;

namespace quaylet {

// Focus rings for keyboard users only: the widget that took the focus by Tab,
// Backtab or a shortcut (or by a bar's arrow keys) carries the dynamic
// property "keyboardFocus" = true until it loses it, so style sheets
// (`[keyboardFocus="true"]`) and painted controls draw their ring then, and not
// after every click or at start.
void installKeyboardFocusMarker(QApplication &app);
bool hasKeyboardFocus(const QWidget *widget);

} // namespace quaylet
