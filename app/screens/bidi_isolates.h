#pragma once

#include <QString>
#include <QStringView>

namespace quaylet {

// Unicode directional isolates. The text between an initiator and its PDI
// reads in its own direction and is placed as one piece among the text around
// it, in either layout direction: a device name "<b>Kitchen</b> …" stays as
// written in an Arabic sentence instead of having its brackets mirrored and
// its pieces moved. The marks draw nothing and have no width.
inline constexpr char16_t leftToRightIsolate = u'\u2066';
inline constexpr char16_t firstStrongIsolate = u'\u2068';
inline constexpr char16_t popDirectionalIsolate = u'\u2069';

// `text` between FSI and PDI: a name or other text from outside the message
// catalogue, reading in the direction of its first strong letter. The
// isolates that `text` opens or closes itself are balanced first, so that
// nothing inside can end the isolate early or leave it open. An empty text
// stays empty.
QString isolated(QStringView text);

// `text` between LRI and PDI, balanced the same way: a fixed English line
// (which may hold isolated names) that reads left to right in every window.
QString isolatedLeftToRight(QStringView text);

// `head`, "…" and `tail`: a text with its middle (or, with an empty tail, its
// end) cut out, its isolates kept balanced. The ellipsis stays inside the
// isolate that was cut, and no isolate is left open or closed twice.
QString joinCut(QStringView head, QStringView tail);

// Whether `text` is one isolate as a whole: an initiator first and the PDI
// that closes it last.
bool isWholeIsolate(QStringView text);

// `text` without isolate marks: for accessible names and copied text, where
// the marks would only get in the way.
QString withoutIsolates(QStringView text);

} // namespace quaylet
