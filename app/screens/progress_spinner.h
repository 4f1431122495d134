#pragma once

#include "app/screens/frame_ticker.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace quaylet {

class ScreenScope;

// A small turning arc that says "working": one turn a second on the screen
// scope's clock. It stands still when the platform asks for reduced motion
// and draws no frames while hidden.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 turnMicros = 1'000'000;

    explicit ProgressSpinner(int size, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // The arc's start, in degrees; 0 while it stands still.
    double angle() const { return angle_; }
    bool isTurning() const { return ticker_.running(); }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    void showFrame();

    int size_;
    QColor color_;
    double angle_ = 0;
    qint64 startMicros_ = 0;
    FrameTicker ticker_;
    QPointer<ScreenScope> watchedScope_;
};

} // namespace quaylet
