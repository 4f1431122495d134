/*
 * Draws the receiving-state capsule itself rather than building it from child widgets. setState
 * stores the state, sets the accessible name from the long text, then asks for new geometry and a
 * repaint. paintEvent gets its text from shownText(), which measures both candidate texts against
 * the widget's current width through fittingText(). sizeHint asks for the width of the long text,
 * so a layout with room shows all of it.
 */
#include "app/screens/receiving_pill.h"

#include "app/screens/bidi_isolates.h"
#include "app/screens/icons.h"
#include "app/screens/peer_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quaylet {

namespace {

constexpr int pillHeight = 30;
constexpr int leftPadding = 10;
constexpr int iconGap = 6;
constexpr QRgb textInk = 0xFF2A3447;
constexpr QRgb borderColour = 0xFFE3E7F0;

// The short text, and the fallback when the long one does not fit.
QString shortText(bool receiving) {
    return receiving ? QStringLiteral("receiving on") : QStringLiteral("receiving off");
}

// Fixed English that reads left to right in every window, the device's name
// in it as written.
QString longText(bool receiving, const std::optional<QString> &deviceName) {
    // Without a device name, "This device" stands in. The whole string is isolated left to right,
    // so a right-to-left name cannot reorder the separator or the words around it.
    return isolatedLeftToRight((deviceName ? oneLinePeerName(*deviceName) : QStringLiteral("This device")) +
                               QStringLiteral(" \u00b7 ") + shortText(receiving));
}

} // namespace

ReceivingPill::ReceivingPill(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receivingPill"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(pillHeight);
    setState(false, std::nullopt);
}

void ReceivingPill::setState(bool receiving, const std::optional<QString> &deviceName) {
    receiving_ = receiving;
    deviceName_ = deviceName;
    // The accessible name is the long text with the isolate marks removed, whatever width the pill
    // has.
    setAccessibleName(withoutIsolates(longText(receiving_, deviceName_)));
    updateGeometry();
    update();
}

QFont ReceivingPill::textFont(const QFont &base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

std::optional<QString> ReceivingPill::fittingText(bool receiving, const std::optional<QString> &deviceName,
                                                  double availableWidth, const TextMeasure &measure) {
    // Example: a width of 200 leaves 200 − 48 = 152 for text. If the long text measures 170 and
    // the short text 80, the short text is returned.
    const double room = availableWidth - chromeWidth;
    // NaN and infinities fail isfinite, and NaN also fails room > 0. A room of 0 or less means the
    // icon stands alone.
    if (!std::isfinite(room) || !(room > 0)) return std::nullopt;
    for (const QString &candidate : {longText(receiving, deviceName), shortText(receiving)}) {
        if (measure(candidate) <= room) return candidate;
    }
    return std::nullopt;
}

QString ReceivingPill::shownText() const {
    const QFontMetricsF metrics(textFont(font()));
    return fittingText(receiving_, deviceName_, width(), [&metrics](const QString &text) {
               return metrics.horizontalAdvance(text);
           }).value_or(QString());
}

QSize ReceivingPill::sizeHint() const {
    const QFontMetricsF metrics(textFont(font()));
    // Rounded up, so the hint is never narrower than the measured long text plus chrome.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(longText(receiving_, deviceName_)) + chromeWidth)),
            pillHeight};
}

// The smallest capsule is the icon with padding on both sides: 10 + 16 + 10 = 36 pixels.
QSize ReceivingPill::minimumSizeHint() const { return {leftPadding * 2 + iconSize, pillHeight}; }

void ReceivingPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = shownText();
    const QFont font = textFont(this->font());
    const QFontMetricsF metrics(font);
    // The capsule hugs its content at the start of the room it was given:
    // laid out left to right, then mirrored for a right-to-left language.
    const auto visual = [this](const QRectF &box) {
        // Mirrors a box across the widget: in a 200-wide pill, a box spanning 10 to 26 moves to
        // 174 to 190.
        return isRightToLeft() ? QRectF(width() - box.right(), box.top(), box.width(), box.height()) : box;
    };
    // Capsule width is padding 20 + icon 16 + gap 6 + text + 2 spare pixels. Text of 80 gives 124,
    // capped at the widget's width. Without text the capsule is just 36.
    const double textWidth = text.isEmpty() ? 0 : iconGap + metrics.horizontalAdvance(text);
    const double capsuleWidth = std::min<double>(width(), leftPadding * 2 + iconSize + textWidth + (text.isEmpty() ? 0 : 2));
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    const QRectF capsule = visual(QRectF(0.5, 0.5, capsuleWidth - 1, height() - 1));
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(QColor::fromRgba(borderColour), 1));
    painter.drawPath(path);

    const QRectF iconBox(leftPadding, (height() - iconSize) / 2.0, iconSize, iconSize);
    painter.setFont(icons::iconFont(iconSize));
    painter.setPen(QColor::fromRgba(receiving_ ? receivingGreen : offGrey));
    painter.drawText(visual(iconBox), Qt::AlignCenter,
                     icons::glyph(receiving_ ? icons::Icon::sensors : icons::Icon::sensorsOff));
    if (text.isEmpty()) return;
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(textInk));
    const QRectF textBox(iconBox.right() + iconGap, 0, width() - iconBox.right() - iconGap, height());
    // Elided as a last guard, for when the capsule was capped at the widget's width.
    painter.drawText(visual(textBox), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, textBox.width()));
}

} // namespace quaylet
