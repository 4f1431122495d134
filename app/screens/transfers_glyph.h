#pragma once

#include "app/home/transfer_item.h"
#include "app/screens/blinking.h"

#include <optional>

namespace quaylet {

// The attention red of a transfers icon while it blinks.
inline constexpr QRgb transfersBlinkRed = 0xFFFF3B30;

// The look of the transfers icon of the tab bars and the narrow navigation: a
// red, glowing pulse while `blink` gives a reason (transfers in flight, or just
// finished: both look the same), the icon still in its surroundings' ink
// otherwise. Show it with `new Blinking(transfersGlyph(...))`, and hand a new
// look to setLook() on every refresh: the pulse keeps its place.
BlinkingLook transfersGlyph(icons::Icon icon, std::optional<TransferBlink> blink, int size);

} // namespace quaylet
