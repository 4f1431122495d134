#include "app/screens/qr_code.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include <qrencode.h>

namespace quaylet {

namespace {

constexpr unsigned int utf8Eci = 26;

bool isAscii(const QByteArray &bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text with characters beyond ASCII says it is UTF-8 (ECI 26): readers would
// otherwise guess, and some guess Shift-JIS. Plain ASCII goes without, in the
// segments that make the smallest code. Version 0 asks for the smallest
// version that holds the data.
QRcode *encode(const QByteArray &utf8) {
    if (isAscii(utf8)) return QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_L), &QRinput_free);
    if (!input || QRinput_appendECIheader(input.get(), utf8Eci) != 0 ||
        QRinput_append(input.get(), QR_MODE_8, int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData())) != 0) {
        return nullptr;
    }
    return QRcode_encodeInput(input.get());
}

} // namespace

std::optional<QrMatrix> encodeQr(const QString &text) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(encode(text.toUtf8()), &QRcode_free);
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
