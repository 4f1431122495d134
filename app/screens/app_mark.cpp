#include "app/screens/app_mark.h"

#include <QPainter>

namespace quaylet {

AppMark::AppMark(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Quaylet"));
}

const QImage &AppMark::image() {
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
    if (scaled_.size() != pixels || scaled_.devicePixelRatio() != ratio) {
        scaled_ = image().scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    painter.drawImage(QRectF(0, 0, size_, size_), scaled_);
}

} // namespace quaylet
