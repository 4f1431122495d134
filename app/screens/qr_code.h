#pragma once

#include <QPixmap>
#include <QString>
#include <optional>
#include <vector>

namespace quaylet {

// The modules of one QR code, row by row; true is a dark module.
struct QrMatrix {
    int width = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// `text` as UTF-8 in the smallest QR version that holds it, error correction
// level L; none when no version is large enough.
std::optional<QrMatrix> encodeQr(const QString &text);

// The code drawn in black on a transparent ground, `side` logical pixels
// square with `margin` left free on every side. Each module is a whole number
// of device pixels (so the code stays sharp), and the code is centred in what
// that leaves.
QPixmap renderQr(const QrMatrix &code, int side, int margin, qreal devicePixelRatio = 1.0);

} // namespace quaylet
