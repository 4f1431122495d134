#include "app/screens/duration_badge.h"

#include "app/screens/formatters.h"

#include <QFontMetrics>
#include <QPainter>

namespace quaylet {

namespace {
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

QFont DurationBadge::badgeFont() const {
    QFont small = font();
    small.setPixelSize(10);
    small.setWeight(QFont::Bold);
    return small;
}

QSize DurationBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont());
    return {metrics.horizontalAdvance(text()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void DurationBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(background));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quaylet
