#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform::channel_arguments {

// Readers for the host handlers' arguments: a value of another kind than asked
// for reads as missing, so the handler's default applies and nothing fails.
std::optional<qint64> integer(const QVariantMap &arguments, const QString &key);
std::optional<bool> boolean(const QVariantMap &arguments, const QString &key);
std::optional<QString> text(const QVariantMap &arguments, const QString &key);

} // namespace platform::channel_arguments
