#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>

namespace quaylet {

class AppLocalizations;
struct MediaAsset;

// Sizes: below 1024 bytes whole bytes ("512 B", also for negative counts),
// otherwise KB, MB or GB (binary units, chosen before rounding) with one
// decimal. The decimal is the binary quotient rounded to nearest, exact halves
// away from zero: 1280 bytes is "1.3 KB".
QString formatBytes(qint64 bytes);

// A filter chip's count: above 1000 thousands with two decimals and "K"
// ("1.13K"), rounded as formatBytes; otherwise the integer.
QString formatCount(qint64 count);

// Whole minutes, ":", seconds padded to two digits; no hour field ("62:05").
QString formatDuration(std::chrono::microseconds duration);

// `value` rounded to `decimals` places (0 to 6) and written with a ".": the
// exact binary value is rounded to nearest with halves away from zero.
QString formatFixed(double value, int decimals);

// `time` (converted to local time) in the locale's CLDR pattern for
// `skeleton` ("Hm", "MMMd"), with the locale's own digits.
QString formatSkeleton(const QDateTime &time, const char *skeleton, const QString &localeName);

// A received file's modification time: "Today 14:05", "Yesterday 14:05" by
// calendar days in local time, otherwise "Jan 5, 14:05" (also for a future
// date), in the catalogue's language. `now` is the current time.
QString formatTimestamp(const QDateTime &time, const AppLocalizations &l10n,
                        const QDateTime &now = QDateTime::currentDateTime());

// The two lines of a library item in the send pane's list view: when it was
// taken ("Jan 5 14:05"), and its kind with duration and size
// ("Video · 1:05 · 1920×1080").
QString mediaTakenLabel(const MediaAsset &item, const AppLocalizations &l10n);
QString mediaDetailLabel(const MediaAsset &item, const AppLocalizations &l10n);

} // namespace quaylet
