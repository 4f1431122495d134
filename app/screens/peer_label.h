#pragma once

#include <QString>

class QLabel;

namespace quaylet {

// The longest device name a dialog or a note shows whole.
inline constexpr int shortPeerNameLength = 80;

// A peer's device name as dialogs and notes show it: on one line (line breaks
// and other control characters become spaces), at most 80 characters with the
// middle cut out with "…", and in isolates, so that it reads as written also
// inside a sentence of a right-to-left language. The stored name stays as the
// peer sent it.
QString shortPeerName(const QString &name);

// The same name on one line and in isolates, uncut: for rows that elide it to
// their width.
QString oneLinePeerName(const QString &name);

// Shows `text` (a path, a peer's error text) in `label` in the text's own
// direction, as a label that cannot be selected does by itself: a path reads
// left to right in an Arabic window. For labels whose text may be selected
// and copied, where isolate marks would go along into the copy. A leading
// alignment then follows the text's direction too.
void setTextInOwnDirection(QLabel *label, const QString &text);

} // namespace quaylet
