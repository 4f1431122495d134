#pragma once

#include <QWidget>

class QPainter;
#include <chrono>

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

    // The badge for `duration` drawn without a widget (painted tiles): its
    // size in the small bold face made from `base`, and the drawing itself.
    static QFont badgeFont(const QFont &base);
    static QSize badgeSize(const QString &text, const QFont &base);
    static void paintBadge(QPainter &painter, const QRect &rect, const QString &text, const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::chrono::microseconds duration_;
};

} // namespace quaylet
