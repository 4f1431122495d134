#pragma once

#include <QWidget>

namespace quaylet {

// A small turning ring, standing still when motion is reduced.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int size_;
    int angle_ = 0;
    int timer_ = 0;
};

} // namespace quaylet
