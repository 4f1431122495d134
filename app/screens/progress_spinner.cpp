/*
 * Turns an arc at one turn per turnMicros on the screen scope's clock. sync() runs on show and on
 * each reduceMotionChanged of the found scope, and it re-subscribes when the scope changes. It
 * either stops the arc at angle 0 or starts the ticker, whose frames derive angle_ from the time
 * since startMicros_. Hiding stops the ticker.
 */
#include "app/screens/progress_spinner.h"

#include "app/screens/screen_scope.h"
#include "platform/clock.h"

#include <QPainter>

namespace quaylet {

ProgressSpinner::ProgressSpinner(int size, QWidget *parent)
    : QWidget(parent), size_(size), color_(Qt::white), ticker_([this] { showFrame(); }) {
    setFixedSize(size_, size_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressSpinner::setColor(const QColor &color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ProgressSpinner::sync() {
    ScreenScope *found = ScreenScope::maybeOf(this);
    if (found != watchedScope_) {
        if (watchedScope_) disconnect(watchedScope_, nullptr, this, nullptr);
        watchedScope_ = found;
        if (found) connect(found, &ScreenScope::reduceMotionChanged, this, [this] { sync(); });
    }
    if (!found || found->reduceMotion() || !isVisible()) {
        ticker_.stop();
        angle_ = 0;
        update();
        return;
    }
    // A ticker that is already running keeps its start, so a repeated sync does not jump the arc
    // back to 0.
    if (!ticker_.running()) startMicros_ = found->clock().microsecondsSinceEpoch();
    ticker_.start(found->clock());
    showFrame();
}

void ProgressSpinner::showFrame() {
    if (!watchedScope_) return;
    const qint64 elapsed = watchedScope_->clock().microsecondsSinceEpoch() - startMicros_;
    // The double modulo keeps the phase within 0..turnMicros-1 even when the clock reads before
    // startMicros_. For example, 1.25 s elapsed gives 250000, which is 90 degrees.
    const qint64 phase = ((elapsed % turnMicros) + turnMicros) % turnMicros;
    angle_ = 360.0 * double(phase) / double(turnMicros);
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.5, size_ / 8.0);
    painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    painter.drawArc(box, int(-angle_ * 16), 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    sync();
}

void ProgressSpinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    ticker_.stop();
}

} // namespace quaylet
