/*
 * Reads typed values out of a QVariantMap and answers none when the key is missing or holds
 * another type. No conversion between kinds is attempted.
 */
#include "platform/host_handlers/channel_arguments.h"

#include <limits>

namespace platform::channel_arguments {

std::optional<qint64> integer(const QVariantMap &arguments, const QString &key) {
    const QVariant value = arguments.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // An unsigned value above qint64's maximum would wrap to a negative number, so it reads as
        // missing instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolean(const QVariantMap &arguments, const QString &key) {
    const QVariant value = arguments.value(key);
    // A numeric 0 or 1 is not read as a boolean.
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

std::optional<QString> text(const QVariantMap &arguments, const QString &key) {
    const QVariant value = arguments.value(key);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

} // namespace platform::channel_arguments
