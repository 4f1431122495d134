/*
 * Draws a three-quarter ring in brand blue at an angle that a widget timer advances while the
 * spinner is shown. The timer starts on show unless the screen scope asks for reduced motion, and
 * stops on hide.
 */
#include "app/screens/busy_spinner.h"

#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"

#include <QPainter>

namespace quaylet {

BusySpinner::BusySpinner(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A tenth of the size, at least 2: 32 gives 3.2, 12 gives 2.
    const qreal pen = std::max(2.0, size_ / 10.0);
    painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt takes angles in sixteenths of a degree; negating the start makes the ring turn clockwise
    // as angle_ grows.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent *) {
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    // Ticks every 40 ms at 12 degrees each: a full turn in 30 ticks, 1.2 s.
    if (!timer_ && !(scope && scope->reduceMotion())) timer_ = startTimer(40);
}

void BusySpinner::hideEvent(QHideEvent *) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void BusySpinner::timerEvent(QTimerEvent *) {
    // Wraps at 360, so angle_ stays between 0 and 348.
    angle_ = (angle_ + 12) % 360;
    update();
}

} // namespace quaylet
