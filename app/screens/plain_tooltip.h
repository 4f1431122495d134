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

// What plainToolTip shows of `text`: the text itself, or its middle cut.
QString plainToolTipShown(const QString &text);

} // namespace quaylet
