#pragma once

#include <QString>

namespace quaylet {

// The longest device name a dialog or a note shows whole.
inline constexpr int shortPeerNameLength = 80;

// A peer's device name as dialogs and notes show it: on one line (line breaks
// and other control characters become spaces) and at most 80 characters, the
// middle cut out with "…". The stored name stays as the peer sent it.
QString shortPeerName(const QString &name);

// The same name on one line, uncut: for rows that elide it to their width.
QString oneLinePeerName(const QString &name);

} // namespace quaylet
