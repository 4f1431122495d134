/*
 * Shows the brand mark as a square widget, loading the compiled-in raster once and keeping a copy
 * scaled to the device pixels it was last painted at. The same image also serves as the window
 * icon. The file also makes the bold product-name label that sits beside the mark in title bars.
 */
#include "app/screens/app_mark.h"

#include <QLabel>
#include <QPainter>

namespace quaylet {

QLabel *productNameLabel(QWidget *parent) {
    auto *name = new QLabel(QStringLiteral("Quaylet"), parent);
    name->setObjectName(QStringLiteral("productName"));
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setPixelSize(18);
    bold.setWeight(QFont::Bold);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: #101a2f;"));
    return name;
}

AppMark::AppMark(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Quaylet"));
}

const QImage &AppMark::image() {
    // The function-local static loads the asset on the first call only. Every later call, every
    // AppMark and the window icon share that one image.
    static const QImage loaded(QString::fromLatin1(assetPath));
    return loaded;
}

QIcon AppMark::windowIcon() { return QIcon(QPixmap::fromImage(image())); }

void AppMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaled once to the device pixels, so the downscale is smooth rather than sampled.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = QSize(size_, size_) * ratio;
    // Rescales only when the target in device pixels or the screen's ratio has changed since the
    // last paint. For example, size 32 at ratio 2 targets 64×64 device pixels.
    if (scaled_.size() != pixels || scaled_.devicePixelRatio() != ratio) {
        scaled_ = image().scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    // The rectangle is in logical units and the cached image carries the ratio, so one image pixel
    // lands on about one device pixel.
    painter.drawImage(QRectF(0, 0, size_, size_), scaled_);
}

} // namespace quaylet
