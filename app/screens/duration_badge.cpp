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

QFont DurationBadge::badgeFont(const QFont &base) {
    QFont small = base;
    small.setPixelSize(10);
    small.setWeight(QFont::Bold);
    return small;
}

QSize DurationBadge::badgeSize(const QString &text, const QFont &base) {
    const QFontMetrics metrics(badgeFont(base));
    return {metrics.horizontalAdvance(text) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void DurationBadge::paintBadge(QPainter &painter, const QRect &rect, const QString &text, const QFont &base) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(background));
    painter.drawRoundedRect(QRectF(rect), kRadius, kRadius);
    painter.setFont(badgeFont(base));
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QSize DurationBadge::sizeHint() const { return badgeSize(text(), font()); }

void DurationBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBadge(painter, rect(), text(), font());
}

} // namespace quaylet
