#pragma once

#include <QString>

namespace quaylet {

// The longest text a tooltip shows whole; a longer one is cut in the middle
// with "…", so that a tooltip stays a few lines high.
inline constexpr int plainToolTipLength = 500;

// A tooltip that shows `text` as written. The toolkit guesses the format of a
// tooltip and reads one that starts like markup (a tag, "&lt;") as rich text,
// which would draw a peer's tags and load the images they name. This gives the
// text escaped inside a paragraph that keeps its spaces and line breaks and
// wraps long lines. An empty text gives an empty tooltip (none).
QString plainToolTip(const QString &text);

// What plainToolTip shows of `text` as it reads: the text itself, or its
// middle cut. Each line of the tooltip is in isolates, so that it reads as
// written in either layout direction.
QString plainToolTipShown(const QString &text);

} // namespace quaylet
