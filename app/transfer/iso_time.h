#pragma once

#include <QString>
#include <optional>

namespace quaylet {

// Time stamps on the wire and in stored records are microseconds since the
// epoch written as ISO-8601 in UTC: 2099-01-01T00:00:00.000Z, with three more
// digits after the milliseconds only when the microseconds are not zero.
QString formatIsoUtc(qint64 microsecondsSinceEpoch);

// Reads an ISO-8601 date-time: "YYYY-MM-DD", then "T" or a space and
// "HH:MM[:SS[.fraction]]", then "Z", an offset (+HH:MM, +HHMM, +HH) or nothing
// (local time); or the same in basic format, "YYYYMMDD" and "HHMM[SS[.fraction]]".
// Gives nothing for any other text.
std::optional<qint64> parseIsoTime(const QString &text);

} // namespace quaylet
