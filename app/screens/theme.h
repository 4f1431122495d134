#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace quaylet::theme {

// The brand's own colours; the rest of the interface takes its roles from the
// generated Material scheme (theme_scheme.h).
inline constexpr QRgb brandBlue = 0xFF326BFF;
inline constexpr QRgb mintGreen = 0xFF57E3B6;
inline constexpr QRgb pageBackground = 0xFFF7F8FC;
inline constexpr QRgb errorAccent = 0xFFD93025;

// The colour of an ARGB value, its alpha kept (QColor(QRgb) would drop it).
inline QColor rgb(QRgb value) { return QColor::fromRgba(value); }

QPalette palette();
QString styleSheet();

// The application's font at `pixels` logical pixels and `weight`, for what
// views paint themselves.
QFont pixelFont(int pixels, int weight = QFont::Normal);

// Fusion underneath, the scheme's palette and the one style sheet, applied to
// the whole application once, before the first window is shown.
void applyTheme(QApplication &app);

} // namespace quaylet::theme
