#pragma once

#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace quaylet {

// Focus rings for keyboard users only: the widget that took the focus by Tab,
// Backtab or a shortcut (or by a bar's arrow keys), or in any other way but a
// click while the last input was a key (a dialog opening after Space, the
// window coming back), carries the dynamic property "keyboardFocus" = true
// until it loses it, so style sheets (`[keyboardFocus="true"]`) and painted
// controls draw their ring then, and not after every click or at start.
void installKeyboardFocusMarker(QApplication &app);
bool hasKeyboardFocus(const QWidget *widget);

// A card that keeps the keyboard focus when one of its controls goes from
// under it. Left alone, the toolkit hands the focus of a control that is
// disabled or hidden to the next control in the chain, which may be a
// destructive one (Delete after Test); a control removed with its row loses
// it altogether. Changed through the card, such a control hands the focus to
// the card itself instead, which draws a ring while it holds it by keyboard,
// and takes it back once usable again while the card still holds it.
class FocusHome : public QObject {
public:
    // `radius`: the corner radius of the card's ring.
    FocusHome(QWidget *card, int radius);

    void setEnabled(QWidget *control, bool enabled);
    void setVisible(QWidget *control, bool visible);
    // The two halves of the above, for controls changed some other way: the
    // card takes the focus when it lies in `control`, and gives it back to
    // where it was in `control` once that is usable again.
    void takeFrom(QWidget *control) { take(control, true); }
    void giveBack(QWidget *control);
    // Before `leaving` (a part of the card that holds the focus) goes away.
    void release(QWidget *leaving) { take(leaving, false); }
    // Whether the card holds the focus (given to it from one of its controls).
    bool holdsFocus() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(QWidget *control, bool returns);

    QWidget *card_;
    QWidget *ring_;
    QPointer<QWidget> returnTo_;
};

} // namespace quaylet
