/*
 * Builds the application's look from the Material scheme colours. It makes a palette that maps
 * each colour role to a scheme colour. It also makes one style sheet from QString::arg
 * substitutions, whose button, label and dialog rules are keyed on the dynamic properties variant,
 * role and keyboardFocus. applyTheme installs Fusion, the palette, the sheet, the icon font and
 * the keyboard-focus marker on the whole application.
 */
#include "app/screens/theme.h"

#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/theme_scheme.h"

#include <QApplication>
#include <QStyleFactory>

namespace quaylet::theme {

namespace {

// HexRgb gives "#rrggbb", dropping alpha; colours with transparency go through rgba() instead.
QString hex(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexRgb); }

// The alpha is written as given, as a fraction: rgba(primary, 0.08) gives "rgba(r, g, b, 0.08)"
// with primary's three channels.
QString rgba(QRgb rgb, double alpha) {
    const QColor c = QColor::fromRgba(rgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

QPalette palette() {
    using namespace quaylet::scheme;
    QPalette p;
    // Each role is set for all colour groups at once, so active, inactive and disabled share it
    // unless overridden below.
    const auto set = [&p](QPalette::ColorRole role, QRgb rgb) { p.setColor(QPalette::All, role, QColor::fromRgba(rgb)); };
    set(QPalette::Window, pageBackground);
    set(QPalette::WindowText, onSurface);
    set(QPalette::Base, surfaceContainerLowest);
    set(QPalette::AlternateBase, surfaceContainerLow);
    set(QPalette::Text, onSurface);
    set(QPalette::PlaceholderText, onSurfaceVariant);
    set(QPalette::Button, surfaceContainerLow);
    set(QPalette::ButtonText, primary);
    set(QPalette::BrightText, onError);
    set(QPalette::Highlight, primary);
    set(QPalette::HighlightedText, onPrimary);
    set(QPalette::Link, primary);
    set(QPalette::LinkVisited, tertiary);
    set(QPalette::ToolTipBase, inverseSurface);
    set(QPalette::ToolTipText, inverseOnSurface);
    set(QPalette::Light, surfaceContainerLowest);
    set(QPalette::Midlight, surfaceContainerHigh);
    set(QPalette::Mid, outlineVariant);
    set(QPalette::Dark, outline);
    set(QPalette::Shadow, shadow);
    // Set after the roles above, so these three disabled entries override the shared ones.
    // lighter(260) scales the colour's HSV value by 2.6; where that passes the maximum, saturation
    // is lowered instead.
    const QColor disabledText = QColor::fromRgba(onSurface).lighter(260);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    return p;
}

namespace {

// Outlined buttons, the ring of a button reached by keyboard (the padding
// gives back what the ring takes, so nothing moves), menus and the icon
// buttons of the bars.
QString chromeStyleSheet() {
    using namespace quaylet::scheme;
    // The multi-argument arg replaces the lowest-numbered placeholders left. The first call fills
    // %1–%8 and the second fills %9 and %10. The ring rules keep each button's outer size. A plain
    // button has no border and 10/18 px padding. With a 2 px ring it has 8/16 px padding. An
    // outlined button has 1 + 10/18 px, and with the ring 2 + 9/17 px, so both are 11/19 px either
    // way.
    return QStringLiteral(R"(
QPushButton[keyboardFocus="true"] { border: 2px solid %2; padding: 8px 16px; }
QPushButton[variant="outlined"] { border: 1px solid %1; color: %2; background: transparent; }
QPushButton[variant="outlined"]:hover { background: %3; }
QPushButton[variant="outlined"][keyboardFocus="true"] { border: 2px solid %2; padding: 9px 17px; }
QMenu { background: %4; border: 1px solid %5; border-radius: 10px; padding: 6px 0; }
QMenu::item { min-height: 48px; padding: 0 28px 0 12px; color: %6; font-size: 14px; }
QMenu::item:selected { background: %3; }
QMenu::item:disabled { color: %7; }
QMenu::icon { padding-left: 14px; }
QToolButton { border: none; border-radius: 8px; background: transparent; }
QToolButton:hover { background: %3; }
QToolButton:pressed { background: %8; }
QToolButton[keyboardFocus="true"] { border: 2px solid %2; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %9; border-radius: 3px; min-height: 32px; margin: 0 2px; }
QScrollBar::handle:vertical:hover { background: %10; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: %9; border-radius: 3px; min-width: 32px; margin: 2px 0; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QToolButton::menu-indicator { image: none; width: 0; }
)")
        .arg(hex(outline), hex(primary), rgba(primary, 0.08), hex(surfaceContainerLowest), hex(outlineVariant),
             hex(onSurface), rgba(onSurface, 0.38), rgba(primary, 0.14))
        .arg(rgba(onSurface, 0.22), rgba(onSurface, 0.38));
}

} // namespace

// Filled in two arg calls, %1–%9 and then %10–%15. The chrome sheet is appended after, so for
// rules of equal specificity its keyboardFocus border wins over the plain `border: none` here.
QString styleSheet() {
    using namespace quaylet::scheme;
    // Buttons follow Material 3: text buttons by default, "filled" and "tonal"
    // variants chosen with the dynamic property `variant`.
    return QStringLiteral(R"(
QDialog { background: %1; border-radius: 28px; }
QLabel[role="dialogTitle"] { font-size: 20px; color: %2; }
QLabel[role="titleSmall"] { font-size: 14px; font-weight: 600; color: %2; }
QLabel[role="body"] { font-size: 14px; color: %3; }
QPushButton { border: none; border-radius: 20px; padding: 10px 18px; min-height: 20px;
              font-weight: 600; color: %4; background: transparent; }
QPushButton:hover { background: %5; }
QPushButton:focus { outline: none; }
QPushButton:disabled { color: %6; }
QPushButton[variant="filled"] { background: %7; color: %8; }
QPushButton[variant="filled"]:hover { background: %9; }
QPushButton[variant="filled"]:disabled { background: %10; color: %6; }
QPushButton[variant="tonal"] { background: %11; color: %12; }
QPushButton[variant="tonal"]:hover { background: %13; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QToolTip { background: %14; color: %15; border: none; padding: 4px 8px; }
QWidget#noteOverlay { background: %14; border-radius: 8px; }
QWidget#noteOverlay QLabel { color: %15; font-size: 14px; }
)")
        .arg(hex(surfaceContainerHigh), hex(onSurface), hex(onSurfaceVariant), hex(primary),
             rgba(primary, 0.08), rgba(onSurface, 0.38), hex(brandBlue), hex(onPrimary),
             QColor::fromRgba(brandBlue).darker(112).name())
        .arg(rgba(onSurface, 0.12), hex(secondaryContainer), hex(onSecondaryContainer),
             QColor::fromRgba(secondaryContainer).darker(106).name(), hex(inverseSurface), hex(inverseOnSurface))
        + chromeStyleSheet();
}

QFont pixelFont(int pixels, int weight) {
    QFont font;
    font.setPixelSize(pixels);
    // The int is cast to QFont::Weight, so callers pass QFont weight values such as QFont::Bold.
    font.setWeight(QFont::Weight(weight));
    return font;
}

void applyTheme(QApplication &app) {
    // The style is set first because setting an application style resets the palette; the palette
    // and sheet set after it stay.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
    app.setStyleSheet(styleSheet());
    icons::loadIconFont();
    installKeyboardFocusMarker(app);
}

} // namespace quaylet::theme
