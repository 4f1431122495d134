#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

class QLabel;

namespace quaylet {

// The app's mark in the title bars: the raster brand mark
// (assets/brand/quaylet_mark.png, compiled in) scaled smoothly into a square
// of `size`. The same image is the window icon.
class AppMark : public QWidget {
    Q_OBJECT
public:
    static constexpr auto assetPath = ":/brand/quaylet_mark.png";

    explicit AppMark(int size, QWidget *parent = nullptr);

    int markSize() const { return size_; }
    // The asset as compiled in; a null image when it is missing.
    static const QImage &image();
    static QIcon windowIcon();

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int size_;
    QImage scaled_; // the image at the device pixels last painted
};

// The product name "Quaylet" in bold, beside the mark of a title bar.
QLabel *productNameLabel(QWidget *parent);

} // namespace quaylet
