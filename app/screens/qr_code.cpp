#include "app/screens/qr_code.h"

#include <QPainter>
#include <cmath>
#include <memory>

#include <qrencode.h>

namespace quaylet {

std::optional<QrMatrix> encodeQr(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 asks for the smallest version that holds the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code) return std::nullopt;
    QrMatrix matrix;
    matrix.width = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QPixmap renderQr(const QrMatrix &code, int side, int margin, qreal devicePixelRatio) {
    const int deviceSide = int(std::lround(side * devicePixelRatio));
    const int deviceMargin = int(std::lround(margin * devicePixelRatio));
    // Painted in device pixels and only then told its ratio, so no module
    // straddles a pixel boundary.
    QImage image(deviceSide, deviceSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (code.width > 0) {
        const int module = std::max(1, (deviceSide - 2 * deviceMargin) / code.width);
        const int offset = (deviceSide - module * code.width) / 2;
        QPainter painter(&image);
        for (int y = 0; y < code.width; ++y) {
            for (int x = 0; x < code.width; ++x) {
                if (code.at(x, y)) painter.fillRect(offset + x * module, offset + y * module, module, module, Qt::black);
            }
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace quaylet
