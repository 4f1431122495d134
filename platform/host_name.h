#pragma once

#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

// The computer's pretty name from systemd's hostnamed; none when the service
// does not answer within `timeout`, answers an error or gives an empty name.
QCoro::Task<std::optional<QString>> readHostnamedPrettyName(QDBusConnection bus,
                                                           std::chrono::milliseconds timeout);

// PRETTY_HOSTNAME from a machine-info file (shell-style assignments); none when
// the file or the key is missing or the name is empty.
std::optional<QString> readMachineInfoPrettyName(const QString &path);
std::optional<QString> parseMachineInfoPrettyName(const QByteArray &contents);

} // namespace platform
