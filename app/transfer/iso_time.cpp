/*
 * Turns microseconds since the epoch into ISO-8601 UTC text and back. Formatting goes through Qt
 * at millisecond precision and appends the remaining microseconds. Parsing tries the extended
 * pattern, then the basic one, and builds a QDateTime in local time, UTC or a fixed offset from
 * the zone group.
 */
#include "app/transfer/iso_time.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace quaylet {

QString formatIsoUtc(qint64 micros) {
    // Rounds toward negative infinity so the remainder stays within 0 to 999: micros = -1 gives
    // millis = -1 and extraMicros = 999.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const int extraMicros = static_cast<int>(micros - millis * 1000);
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0) text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

std::optional<qint64> parseIsoTime(const QString &text) {
    // Extended format ("2099-01-01T00:00:00.000Z") and basic format
    // ("20990101T000000.000Z"); the groups are the same in both.
    static const QRegularExpression extended(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    static const QRegularExpression basic(QStringLiteral(
        R"(^(\d{4})(\d\d)(\d\d)(?:[T ](\d\d)(\d\d)(?:(\d\d)(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    QRegularExpressionMatch m = extended.match(text);
    if (!m.hasMatch()) m = basic.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Pads or cuts the fraction to six digits: ".5" gives 500000 microseconds, and digits past the
    // sixth are dropped.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    const qint64 fractionMicros = fraction.toLongLong();

    const QString zone = m.captured(8);
    QDateTime start;
    if (zone.isEmpty()) {
        start = QDateTime(date, QTime(hour, minute, second), Qt::LocalTime);
    } else if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        start = QDateTime(date, QTime(hour, minute, second), Qt::UTC);
    } else {
        // "+05:30" becomes "+0530", so sign 1, hours 5 and minutes 30 give 19800 seconds; "+05"
        // has three characters and gets no minutes.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int offsetHours = digits.mid(1, 2).toInt();
        const int offsetMinutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        start = QDateTime(date, QTime(hour, minute, second), Qt::OffsetFromUTC,
                          sign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    if (!start.isValid()) return std::nullopt;
    // The QTime holds whole seconds only, so the fraction is added here as microseconds.
    return start.toMSecsSinceEpoch() * 1000 + fractionMicros;
}

} // namespace quaylet
