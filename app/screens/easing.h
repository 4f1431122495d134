#pragma once

namespace quaylet::easing {

// The standard animation curves (cubic Béziers from (0, 0) to (1, 1)), for a
// progress t in 0..1.
// Slow at both ends: control points (0.42, 0) and (0.58, 1).
double easeInOut(double t);
// Fast start, gentle stop: control points (0, 0) and (0.58, 1).
double easeOut(double t);

} // namespace quaylet::easing
