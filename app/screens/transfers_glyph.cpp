/*
 * Builds the transfers icon's blinking look: any blink reason turns on the red colour, the glow
 * and the pulse; no reason leaves all three off.
 */
#include "app/screens/transfers_glyph.h"

namespace quaylet {

BlinkingLook transfersGlyph(icons::Icon icon, std::optional<TransferBlink> blink, int size) {
    const bool active = blink.has_value();
    return BlinkingLook{.active = active,
                        .icon = icon,
                        .size = size,
                        .color = active ? std::optional<QColor>(QColor::fromRgba(transfersBlinkRed)) : std::nullopt,
                        .glow = active};
}

} // namespace quaylet
