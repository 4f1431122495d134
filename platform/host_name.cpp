/*
 * Reads the computer's pretty name from two places. One is hostnamed's PrettyHostname property
 * over D-Bus, read with an asynchronous Get call bounded by a timeout. The other is the
 * PRETTY_HOSTNAME line of a machine-info file, parsed with a small shell-quoting reader. Both
 * answer none rather than an empty name.
 */
#include "platform/host_name.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>

#include <qcoro/qcorodbuspendingcall.h>

namespace platform {

QCoro::Task<std::optional<QString>> readHostnamedPrettyName(QDBusConnection bus,
                                                           std::chrono::milliseconds timeout) {
    // A disconnected bus answers none at once, without sending a call.
    if (!bus.isConnected()) co_return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusPendingCall pending = bus.asyncCall(get, int(timeout.count()));
    const QDBusMessage answer = co_await pending;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) co_return std::nullopt;
    // Properties.Get wraps the value in a D-Bus variant, which is unwrapped before the type check.
    const QVariant value = answer.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) co_return std::nullopt;
    co_return value.toString();
}

std::optional<QString> parseMachineInfoPrettyName(const QByteArray &contents) {
    std::optional<QString> found;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME=")) continue;
        const QByteArray raw = line.mid(int(qstrlen("PRETTY_HOSTNAME=")));
        // Shell quoting: '...' is literal, "..." knows backslash escapes, bare
        // words know backslash escapes too.
        QByteArray value;
        char quote = 0;
        // For example, PRETTY_HOSTNAME="Lab's PC" gives Lab's PC. 'a\b' keeps the backslash,
        // because inside single quotes every character is literal.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (quote == '\'') {
                if (c == '\'') quote = 0; else value += c;
            } else if (c == '\\' && i + 1 < raw.size()) {
                value += raw[++i];
            } else if (quote == '"') {
                if (c == '"') quote = 0; else value += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else {
                value += c;
            }
        }
        found = QString::fromUtf8(value); // the last assignment wins, as in a shell
    }
    // An empty last assignment hides an earlier non-empty one.
    if (!found || found->isEmpty()) return std::nullopt;
    return found;
}

std::optional<QString> readMachineInfoPrettyName(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    constexpr qint64 sensibleSize = 64 * 1024;
    // Only the first 64 KiB is read, so an oversized file cannot make the reader take in more.
    return parseMachineInfoPrettyName(file.read(sensibleSize));
}

} // namespace platform
