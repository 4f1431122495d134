/*
 * Builds the device-name handler. It starts a coroutine that tries the pretty host name, then the
 * machine-info file on a worker thread, then the plain host name. It replies once, with the first
 * non-empty answer.
 */
#include "platform/host_handlers/device_name_handler.h"

#include "platform/host_name.h"

#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace platform {
namespace {

constexpr std::chrono::milliseconds hostnamedTimeout{500};

QCoro::Task<std::optional<QString>> systemPrettyHostName() {
    return readHostnamedPrettyName(QDBusConnection::systemBus(), hostnamedTimeout);
}

QCoro::Task<QString> deviceName(DeviceNameSources sources) {
    if (sources.prettyHostName) {
        try {
            // An exception from this source is swallowed so the next source is still tried.
            const auto pretty = co_await sources.prettyHostName();
            if (pretty && !pretty->isEmpty()) co_return *pretty;
        } catch (...) {
        }
    }
    if (!sources.machineInfoPath.isEmpty()) {
        if (auto pretty = co_await QtConcurrent::run(readMachineInfoPrettyName, sources.machineInfoPath))
            co_return *pretty;
    }
    // When no hostName function is set, QSysInfo is asked directly.
    co_return sources.hostName ? sources.hostName() : QSysInfo::machineHostName();
}

QCoro::Task<void> replyDeviceName(DeviceNameSources sources, ReplySink reply) {
    QString name;
    try {
        name = co_await deviceName(std::move(sources));
    } catch (...) {
        // Even if a later source throws, the reply still carries the machine's host name.
        name = QSysInfo::machineHostName();
    }
    reply(ChannelReply::success(name));
}

} // namespace

DeviceNameSources DeviceNameSources::system() {
    return DeviceNameSources{systemPrettyHostName, QStringLiteral("/etc/machine-info"),
                             [] { return QSysInfo::machineHostName(); }};
}

MethodHandler makeDeviceNameHandler(DeviceNameSources sources) {
    return [sources](const MethodCall &call, ReplySink reply) {
        if (call.method != QLatin1String("deviceName")) {
            reply(ChannelReply::notImplemented());
            return;
        }
        // The task is started and not awaited; the reply sink is called when it finishes.
        replyDeviceName(sources, std::move(reply));
    };
}

} // namespace platform
