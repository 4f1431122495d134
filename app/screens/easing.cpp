/*
 * Builds each curve once, on its first call, as a static QEasingCurve holding a single cubic
 * Bézier segment that ends at (1, 1). Every later call only samples that curve at t.
 */
#include "app/screens/easing.h"

#include <QEasingCurve>
#include <QPointF>

namespace quaylet::easing {

namespace {

QEasingCurve cubic(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

double easeInOut(double t) {
    static const QEasingCurve curve = cubic(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve.valueForProgress(t);
}

double easeOut(double t) {
    static const QEasingCurve curve = cubic(QPointF(0, 0), QPointF(0.58, 1));
    return curve.valueForProgress(t);
}

} // namespace quaylet::easing
