/*
 * Picks the device's display name by trying each source in turn, trimming each and moving on when
 * it is empty: the stored preference, then the host's answer on the device channel, then the
 * machine's host name, then a fixed default. Saving writes the trimmed name under the same
 * preference key that loading reads first.
 */
#include "app/transfer/device_name.h"

#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"
#include "platform/preferences.h"

#include <qcoro/qcorofuture.h>

namespace quaylet {

namespace {
const QString displayNameKey = QStringLiteral("display_device_name");
}

QCoro::Task<QString> loadDeviceName(TransferContext context) {
    const QString stored = context.preferences->getString(displayNameKey).value_or(QString()).trimmed();
    if (!stored.isEmpty()) co_return stored;

    // A channel error or a missing handler falls through to the host name, but an answer that is
    // not text throws FormatError.
    if (context.channels) {
        QVariant reply;
        bool answered = false;
        try {
            reply = co_await context.channels->invokeMethod(QString::fromLatin1(deviceChannel), QStringLiteral("deviceName"));
            answered = true;
        } catch (const platform::ChannelError &) {
        } catch (const platform::MissingHandlerError &) {
        }
        if (answered) {
            if (reply.typeId() != QMetaType::QString) {
                throw platform::FormatError(QStringLiteral("The host's device name is not a text."));
            }
            const QString name = reply.toString().trimmed();
            if (!name.isEmpty()) co_return name;
        }
    }

    // Interfaces given in the context take the place of the system's.
    const platform::NetworkInterfaces &interfaces =
        context.interfaces ? *context.interfaces : platform::systemNetworkInterfaces();
    const QString hostName = interfaces.hostName().trimmed();
    if (!hostName.isEmpty()) co_return hostName;
    co_return QStringLiteral("Quaylet device");
}

QCoro::Task<void> saveDeviceName(TransferContext context, QString name) {
    co_await context.preferences->setStringQueued(displayNameKey, name.trimmed());
}

} // namespace quaylet
