/*
 * Draws a video tile's duration badge, either as a fixed-size widget of its own or, through
 * paintAt, straight onto a delegate's painter. Both paths share badgeFont and the padding
 * constants, so the widget's sizeHint matches the box that paintAt draws. The widget's paintEvent
 * anchors the badge at its own bottom-left corner.
 */
#include "app/screens/duration_badge.h"

#include "app/screens/formatters.h"

#include <QFontMetrics>
#include <QPainter>

namespace quaylet {

namespace {
// Padding on each side of the text; for example, text 30 px wide with a font height of 12 gives a
// 42×16 box.
constexpr int kPadX = 6;
constexpr int kPadY = 2;
constexpr qreal kRadius = 6;
} // namespace

DurationBadge::DurationBadge(std::chrono::microseconds duration, QWidget *parent)
    : QWidget(parent), duration_(duration) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

QString DurationBadge::text() const { return formatDuration(duration_); }

QFont DurationBadge::badgeFont(const QFont &base) {
    QFont small = base;
    small.setPixelSize(10);
    small.setWeight(QFont::Bold);
    return small;
}

QSize DurationBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont(font()));
    // The same sum as paintAt, so the widget is exactly as large as the badge it paints.
    return {metrics.horizontalAdvance(text()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void DurationBadge::paintAt(QPainter &painter, const QPointF &bottomLeft, std::chrono::microseconds duration,
                            const QFont &base) {
    const QFont font = badgeFont(base);
    const QString label = formatDuration(duration);
    const QFontMetrics metrics(font);
    const QSizeF size(metrics.horizontalAdvance(label) + 2 * kPadX, metrics.height() + 2 * kPadY);
    // The box grows upward from the given corner: bottomLeft (8, 100) with a height of 16 puts its
    // top at y 84.
    const QRectF box(QPointF(bottomLeft.x(), bottomLeft.y() - size.height()), size);
    // Saving and restoring leaves the caller's pen, brush, font and render hints as they were,
    // which matters when a delegate paints several things with one painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(background));
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

void DurationBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintAt(painter, QPointF(0, height()), duration_, font());
}

} // namespace quaylet
