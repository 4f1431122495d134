/*
 * Draws icons from an icon font. loadIconFont registers the font file once and keeps its family
 * name in a function-local static, iconFont builds a font of that family at a pixel size, and
 * glyph turns an enum value into a one-character string. iconLabel and toIcon render that
 * character, either as label text or as pixmaps at device ratios 1 and 2. Each drawing path goes
 * through iconFont, so the font is registered on first use.
 */
#include "app/screens/icons.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace quaylet::icons {

namespace {

// Constructed on the first call and empty until a load succeeds; empty means not loaded, so a
// failed load is tried again on the next call.
QString &family() {
    static QString name;
    return name;
}

} // namespace

QString iconFontPath() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

bool loadIconFont() {
    // Returning early keeps the same file from being registered with the font database a second
    // time.
    if (!family().isEmpty()) return true;
    const int id = QFontDatabase::addApplicationFont(iconFontPath());
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    family() = families.first();
    return true;
}

QFont iconFont(int pixelSize) {
    loadIconFont();
    // When the file could not be loaded, the font asks for the family by name instead, which
    // matches only if the system already provides such a font.
    QFont font(family().isEmpty() ? QStringLiteral("Material Icons") : family());
    font.setPixelSize(pixelSize);
    // NoFontMerging stops Qt from drawing a code point the font lacks with a glyph from another
    // font, so a missing icon shows as a box and not as some unrelated character.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The enum's underlying type is char16_t, so each icon is a single UTF-16 unit and must lie in the
// Basic Multilingual Plane.
QString glyph(Icon icon) { return QString(QChar(static_cast<char16_t>(icon))); }

QLabel *iconLabel(Icon icon, int pixelSize, QColor color, QWidget *parent) {
    auto *label = new QLabel(glyph(icon), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(iconFont(pixelSize));
    label->setFixedSize(pixelSize, pixelSize);
    label->setAlignment(Qt::AlignCenter);
    // The colour goes into both the palette and the label's own style sheet; HexArgb keeps the
    // alpha channel in the style sheet's colour.
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    }
    return label;
}

namespace {

QPixmap iconPixmap(Icon icon, int pixelSize, QColor color, qreal ratio) {
    // The pixmap holds size times ratio device pixels, while painting uses logical coordinates: 24
    // at ratio 2 gives a 48×48 pixmap drawn as a 24-pixel square.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap's content is undefined, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(icon));
    return pixmap;
}

} // namespace

QIcon toIcon(Icon icon, int pixelSize, QColor color, QColor disabledColor) {
    QIcon result;
    // Both ratios are added so that QIcon can pick the sharper pixmap on a high-density screen, in
    // each of the two modes.
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(iconPixmap(icon, pixelSize, color, ratio), QIcon::Normal);
        result.addPixmap(iconPixmap(icon, pixelSize, disabledColor, ratio), QIcon::Disabled);
    }
    return result;
}

QIcon toIcon(Icon icon, int pixelSize, QColor color) {
    QIcon result;
    // Added without a mode, so these are the Normal pixmaps; QIcon derives the disabled look
    // itself.
    for (const qreal ratio : {1.0, 2.0}) result.addPixmap(iconPixmap(icon, pixelSize, color, ratio));
    return result;
}

} // namespace quaylet::icons
