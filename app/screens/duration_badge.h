#pragma once

#include <QWidget>
#include <chrono>

class QPainter;

namespace quaylet {

// The duration of a video tile: minutes and seconds in small bold white text
// on a dark, slightly transparent rounded badge.
class DurationBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb background = 0xCC101A2F;

    explicit DurationBadge(std::chrono::microseconds duration, QWidget *parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

    // The same badge painted by a delegate, its bottom-left corner at `bottomLeft`.
    static void paintAt(QPainter &painter, const QPointF &bottomLeft, std::chrono::microseconds duration,
                        const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont badgeFont(const QFont &base);

    std::chrono::microseconds duration_;
};

} // namespace quaylet
