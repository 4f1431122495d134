/*
 * Draws an icon glyph that pulses, either blending from the ambient ink to the look's colour or,
 * without a colour, fading in opacity, with an optional drop-shadow glow that grows with the
 * pulse. sync decides whether the pulse runs, from look_.active and the nearest ScreenScope's
 * reduce-motion setting. When it runs, sync records the start time and starts the ticker. Each
 * frame, showFrame derives t_ from the scope's clock, after which the glow and the paint read t_.
 * Showing runs sync, hiding stops the ticker, and a change of reduce motion reruns sync.
 */
#include "app/screens/blinking.h"

#include "app/screens/easing.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <chrono>

namespace quaylet {

namespace {

// In microseconds to match the clock's microsecondsSinceEpoch, which the phase arithmetic
// subtracts from.
constexpr qint64 pulseMicros = std::chrono::duration_cast<std::chrono::microseconds>(Blinking::pulseDuration).count();
constexpr double glowOpacity = 0.9;
constexpr double glowBlurPerPulse = 14;

QColor mix(const QColor &a, const QColor &b, double t) {
    // Linear per channel with rounding. For example, channels 0 and 255 at t 0.5 give 127.5, which
    // rounds to 128.
    const auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

} // namespace

Blinking::Blinking(BlinkingLook look, QWidget *parent)
    : QWidget(parent), look_(std::move(look)), ticker_([this] { showFrame(); }) {
    setFixedSize(look_.size, look_.size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Blinking::setLook(const BlinkingLook &look) {
    if (look == look_) return;
    const bool resized = look.size != look_.size;
    look_ = look;
    if (resized) setFixedSize(look_.size, look_.size);
    sync();
    update();
}

void Blinking::setAmbientColor(const QColor &color) {
    if (color == ambient_) return;
    ambient_ = color;
    applyGlow();
    update();
}

QColor Blinking::ambient() const { return ambient_.isValid() ? ambient_ : QColor::fromRgba(defaultInk); }

double Blinking::drawnOpacity() const {
    // With a colour, the pulse shows as a colour change, so the opacity stays full. Without one,
    // opacity eases from 1 at t 0 down to lowestOpacity at t 1.
    if (look_.color || reduceMotion_) return 1.0;
    return 1.0 - (1.0 - lowestOpacity) * easing::easeInOut(t_);
}

QColor Blinking::drawnColor() const {
    if (!look_.color) return ambient();
    if (reduceMotion_) return *look_.color;
    return mix(ambient(), *look_.color, t_);
}

double Blinking::glowRadius() const {
    if (!look_.glow || !look_.color || reduceMotion_) return 0;
    return glowBlurPerPulse * t_;
}

ScreenScope *Blinking::scope() {
    ScreenScope *found = ScreenScope::maybeOf(this);
    // When the widget ends up under a different scope, every connection from the old scope to this
    // widget is dropped before the new scope's reduce-motion signal is connected.
    if (found != watchedScope_) {
        if (watchedScope_) disconnect(watchedScope_, nullptr, this, nullptr);
        watchedScope_ = found;
        if (found) connect(found, &ScreenScope::reduceMotionChanged, this, [this] { sync(); });
    }
    return found;
}

void Blinking::sync() {
    ScreenScope *found = scope();
    reduceMotion_ = found && found->reduceMotion();
    // Inactive, with no scope, or with reduced motion, the widget rests at t 0: full opacity,
    // ambient colour or the look's colour, and no glow.
    if (!look_.active || !found || reduceMotion_) {
        ticker_.stop();
        pulseStartMicros_.reset();
        t_ = 0;
        applyGlow();
        update();
        return;
    }
    // A pulse under way is left alone, so that a new look does not make it jump.
    if (!pulseStartMicros_) pulseStartMicros_ = found->clock().microsecondsSinceEpoch();
    // The ticker runs only while the widget is visible. showEvent calls sync again to restart it.
    if (isVisible()) ticker_.start(found->clock());
    showFrame();
}

void Blinking::showFrame() {
    // Uses the scope cached by sync instead of looking it up again on every frame. Before sync has
    // run, it does nothing.
    ScreenScope *found = watchedScope_;
    if (!found || !pulseStartMicros_) return;
    const qint64 elapsed = found->clock().microsecondsSinceEpoch() - *pulseStartMicros_;
    // Up for one pulse, down for the next; the wall clock stepping back stays in range.
    const qint64 phase = ((elapsed % (2 * pulseMicros)) + 2 * pulseMicros) % (2 * pulseMicros);
    const double up = static_cast<double>(phase) / static_cast<double>(pulseMicros);
    t_ = up <= 1 ? up : 2 - up;
    applyGlow();
    update();
}

void Blinking::applyGlow() {
    const double radius = glowRadius();
    if (radius <= 0) {
        // The effect is disabled rather than removed, so a later pulse can turn it on again.
        if (glowEffect_) glowEffect_->setEnabled(false);
        return;
    }
    if (!glowEffect_) {
        glowEffect_ = new QGraphicsDropShadowEffect(this);
        glowEffect_->setOffset(0, 0);
        setGraphicsEffect(glowEffect_);
    }
    QColor colour = drawnColor();
    colour.setAlphaF(glowOpacity * colour.alphaF());
    glowEffect_->setColor(colour);
    glowEffect_->setBlurRadius(radius);
    glowEffect_->setEnabled(true);
}

void Blinking::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    painter.setFont(icons::iconFont(look_.size));
    painter.setPen(drawnColor());
    painter.drawText(rect(), Qt::AlignCenter, icons::glyph(look_.icon));
}

void Blinking::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    sync();
}

// Only the ticker stops. pulseStartMicros_ stays, so after showing again the pulse resumes at the
// phase the clock gives.
void Blinking::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    ticker_.stop();
}

} // namespace quaylet
