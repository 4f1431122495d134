/*
 * Follows the desktop's animation setting through the settings portal. The constructor subscribes
 * to SettingChanged and then sends one asynchronous Read, and both paths end in take(). take()
 * unwraps the value, turns enable-animations into its opposite, and emits only when the result
 * differs from the last one. changeSeen_ drops a Read answer that arrives after a change signal,
 * so an older reading cannot overwrite a newer one. On a bus that is not connected nothing is sent
 * and reduceMotion() stays empty.
 */
#include "platform/motion_setting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Read answers a variant holding the value's variant; a change carries it once.
QVariant unwrapped(QVariant value) {
    // Peels at most four QDBusVariant layers and stops at the first value of another type, so a
    // Read answer (two layers) and a change (one layer) both come out as the bare value.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

PortalMotionSetting::PortalMotionSetting(QDBusConnection bus, QObject *parent)
    : MotionSetting(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Subscribing before the Read is sent means a change made while the Read is in flight still
    // reaches onSettingChanged.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << interfaceGroup << animationsKey;
    // The watcher is a child of this object, so it goes with it if the answer never comes;
    // otherwise deleteLater frees it once it has finished.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without the setting: motion stays allowed.
        if (reply.isError() || changeSeen_) return;
        take(reply.argumentAt<0>().variant());
    });
}

void PortalMotionSetting::onSettingChanged(const QDBusMessage &change) {
    const QVariantList arguments = change.arguments();
    // The portal sends changes of every group and key, so anything but the animation key of the
    // interface group is ignored.
    if (arguments.size() != 3 || arguments[0].toString() != interfaceGroup || arguments[1].toString() != animationsKey) {
        return;
    }
    changeSeen_ = true;
    take(arguments[2]);
}

void PortalMotionSetting::take(const QVariant &value) {
    const QVariant setting = unwrapped(value);
    // A value that does not unwrap to a bool changes nothing, and reduce_ keeps what it had.
    if (setting.metaType() != QMetaType::fromType<bool>()) return;
    const bool reduce = !setting.toBool();
    // enable-animations false gives reduce true; a second false emits nothing, because the value
    // did not change.
    if (reduce_ == reduce) return;
    reduce_ = reduce;
    emit reduceMotionChanged(reduce);
}

} // namespace platform
