#include "app/screens/formatters.h"

#include "app/devices/media_library.h"
#include "app/l10n/app_localizations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

namespace quaylet {

QString formatFixed(double value, int decimals) {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude) || magnitude >= 0x1p62) return QString::number(value, 'f', decimals);
    static constexpr unsigned __int128 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const unsigned __int128 scale = kPowers[std::clamp(decimals, 0, 6)];

    // magnitude = mantissa * 2^exponent with an integer mantissa below 2^53, so
    // magnitude * scale rounds exactly as integer arithmetic on the mantissa.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    exponent -= 53;
    unsigned __int128 scaled = 0;
    if (exponent >= 0) {
        scaled = (mantissa << exponent) * scale;
    } else if (-exponent < 120) {
        const int shift = -exponent;
        const unsigned __int128 product = mantissa * scale;
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        scaled = product >> shift;
        if ((product & ((half << 1) - 1)) >= half) ++scaled;
    }

    const auto whole = static_cast<unsigned long long>(scaled / scale);
    const auto rest = static_cast<unsigned long long>(scaled % scale);
    QString text = QString::number(whole);
    if (decimals > 0) text += QLatin1Char('.') + QString::number(rest).rightJustified(decimals, QLatin1Char('0'));
    if (negative && scaled != 0) text.prepend(QLatin1Char('-'));
    return text;
}

QString formatBytes(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * 1024;
    constexpr qint64 gib = mib * 1024;
    if (bytes < kib) return QString::number(bytes) + QStringLiteral(" B");
    const double n = static_cast<double>(bytes);
    if (bytes < mib) return formatFixed(n / 1024, 1) + QStringLiteral(" KB");
    if (bytes < gib) return formatFixed(n / 1024 / 1024, 1) + QStringLiteral(" MB");
    return formatFixed(n / 1024 / 1024 / 1024, 1) + QStringLiteral(" GB");
}

QString formatCount(qint64 count) {
    if (count > 1000) return formatFixed(static_cast<double>(count) / 1000.0, 2) + QLatin1Char('K');
    return QString::number(count);
}

QString formatDuration(std::chrono::microseconds duration) {
    const qint64 micros = duration.count();
    const qint64 minutes = micros / 60'000'000;
    const qint64 seconds = (micros / 1'000'000) % 60;
    return QString::number(minutes) + QLatin1Char(':') + QString::number(seconds).rightJustified(2, QLatin1Char('0'));
}

namespace {

// Making a pattern generator costs about half a millisecond, far too much for
// a list that draws hundreds of labels, so each (locale, skeleton) gets one
// formatter, kept for the life of the thread that made it (the UI thread).
// The formatter for (locale, skeleton), or null when ICU could not make one.
// It works in UTC: it is handed the local wall-clock time as if it were UTC.
icu::SimpleDateFormat *formatterFor(const QString &localeName, const char *skeleton) {
    thread_local std::map<std::pair<QString, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    auto [entry, made] = formatters.try_emplace({localeName, std::string(skeleton)});
    if (!made) return entry->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    format->adoptTimeZone(new icu::SimpleTimeZone(0, icu::UnicodeString(u"wall clock")));
    entry->second = std::move(format);
    return entry->second.get();
}

} // namespace

QString formatSkeleton(const QDateTime &time, const char *skeleton, const QString &localeName) {
    icu::SimpleDateFormat *format = formatterFor(localeName, skeleton);
    if (!format) return {};
    // ICU keeps its own idea of the time zone, so it gets Qt's local wall
    // clock instead of the instant; the skeletons show no zone. Reading the
    // wall clock also spares the costly local-to-UTC conversion of a local time.
    const QDateTime local = time.toLocalTime();
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString out;
    format->format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

namespace {
const QString kSeparator = QStringLiteral(" \u00B7 ");
} // namespace

QString formatTimestamp(const QDateTime &time, const AppLocalizations &l10n, const QDateTime &now) {
    const QString hm = formatSkeleton(time, "Hm", l10n.localeName());
    const qint64 days = time.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days == 0) return l10n.dateToday() + QLatin1Char(' ') + hm;
    if (days == 1) return l10n.dateYesterday() + QLatin1Char(' ') + hm;
    return formatSkeleton(time, "MMMd", l10n.localeName()) + QStringLiteral(", ") + hm;
}

QString mediaTakenLabel(const MediaAsset &item, const AppLocalizations &l10n) {
    return formatSkeleton(item.created, "MMMd", l10n.localeName()) + QLatin1Char(' ') +
           formatSkeleton(item.created, "Hm", l10n.localeName());
}

QString mediaDetailLabel(const MediaAsset &item, const AppLocalizations &l10n) {
    const QString size = item.width >= 1 && item.height >= 1
                             ? QString::number(item.width) + QChar(0x00D7) + QString::number(item.height)
                             : QString();
    QString line;
    if (item.kind != MediaKind::video) {
        line = l10n.mediaLabelPhoto();
    } else {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(item.duration).count();
        const QString duration = seconds < 60 ? QString::number(seconds) + QLatin1Char('s')
                                              : formatDuration(std::chrono::seconds(seconds));
        line = l10n.mediaLabelVideo() + kSeparator + duration;
    }
    if (!size.isEmpty()) line += kSeparator + size;
    return line;
}

} // namespace quaylet
