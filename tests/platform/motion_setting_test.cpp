// The reduce-motion setting through the settings portal, with a portal of the
// test's own on a private session bus.
#include "platform/motion_setting.h"
#include "platform/clock.h"
#include "tests/support/private_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Plays the desktop portal's settings interface.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariantMap values; // "group key" -> value

public slots:
    // As the portal answers Read: the value's variant inside another variant.
    QDBusVariant Read(const QString &group, const QString &key) {
        ++reads;
        const QVariant value = values.value(group + ' ' + key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

public:
    int reads = 0;
};

using testsupport::waitFor;

struct PortalBus {
    PortalBus() {
        ok = service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
             service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    }
    void change(const QString &group, const QString &key, const QVariant &value) {
        emit portal.SettingChanged(group, key, QDBusVariant(value));
    }

    testsupport::PrivateBus bus;
    QDBusConnection service = bus.connect();
    QDBusConnection client = bus.connect();
    FakePortal portal;
    bool ok = false;
};

const QString group = QStringLiteral("org.gnome.desktop.interface");
const QString key = QStringLiteral("enable-animations");

} // namespace

TEST(PortalMotionSetting, ReadsTheSettingAndFollowsItsChanges) {
    PortalBus portal;
    ASSERT_TRUE(portal.ok);
    portal.portal.values.insert(group + ' ' + key, false);
    platform::PortalMotionSetting setting(portal.client);
    QSignalSpy changes(&setting, &platform::MotionSetting::reduceMotionChanged);
    EXPECT_FALSE(setting.reduceMotion()) << "nothing is known before the answer";
    ASSERT_TRUE(waitFor([&] { return changes.count() == 1; }));
    EXPECT_EQ(setting.reduceMotion(), true) << "animations off: motion is reduced";
    EXPECT_EQ(changes.at(0).at(0), QVariant(true));

    // Other keys, other groups and values of another type change nothing.
    portal.change(group, QStringLiteral("gtk-theme"), QStringLiteral("Adwaita"));
    portal.change(QStringLiteral("org.gnome.desktop.a11y"), key, true);
    portal.change(group, key, QStringLiteral("yes"));
    portal.change(group, key, true);
    ASSERT_TRUE(waitFor([&] { return changes.count() == 2; }));
    EXPECT_EQ(setting.reduceMotion(), false);
    EXPECT_EQ(changes.at(1).at(0), QVariant(false));
    EXPECT_EQ(portal.portal.reads, 1);
}

TEST(PortalMotionSetting, WithoutAPortalMotionStaysAllowed) {
    testsupport::PrivateBus bus;
    QDBusConnection client = bus.connect();
    platform::PortalMotionSetting setting(client);
    QSignalSpy changes(&setting, &platform::MotionSetting::reduceMotionChanged);
    // The bus answers in order: once a later call on the same connection came
    // back, the failed read has been answered too.
    EXPECT_FALSE(client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value());
    platform::drainEvents();
    EXPECT_FALSE(setting.reduceMotion());
    EXPECT_EQ(changes.count(), 0);
}

#include "motion_setting_test.moc"
