#pragma once

#include <QWidget>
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont badgeFont() const;

    std::chrono::microseconds duration_;
};

} // namespace quaylet
