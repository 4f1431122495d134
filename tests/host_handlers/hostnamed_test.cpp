/*
 * Tests readHostnamedPrettyName against a fake hostname1 object exported on a dbus-daemon that
 * each test starts for itself. PrivateBus starts the daemon in SetUp and reads its address from
 * the first line the daemon prints. serve exports the fake under the well-known path and name on
 * one named connection, and ask reads it through a second one, so the request crosses the bus.
 * TearDown drops both named connections before it kills the daemon.
 */
#include "platform/host_name.h"
#include "tests/support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

using testsupport::run;

namespace {

// Stands in for systemd's hostnamed on a private bus.
class FakeHostnamed : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
    Q_PROPERTY(QString PrettyHostname READ prettyHostname)
public:
    explicit FakeHostnamed(QString name) : name_(std::move(name)) {}
    QString prettyHostname() const { return name_; }

private:
    QString name_;
};

// A dbus-daemon of the test's own, gone with the fixture.
struct PrivateBus : ::testing::Test {
    QProcess daemon;
    QString address;

    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        // Without a dbus-daemon binary the test is skipped, not failed.
        if (!daemon.waitForStarted()) GTEST_SKIP() << "no dbus-daemon";
        // --print-address=1 writes the address to stdout; the loop waits, up to 30 s per read,
        // until a whole line can be read.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(30000)) {
        }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("hostnamed-service");
        QDBusConnection::disconnectFromBus("hostnamed-client");
        daemon.kill();
        daemon.waitForFinished();
    }

    void serve(FakeHostnamed *service) {
        QDBusConnection bus = QDBusConnection::connectToBus(address, "hostnamed-service");
        ASSERT_TRUE(bus.isConnected());
        // ExportAllProperties publishes PrettyHostname through the standard properties interface,
        // which is where a client reads it.
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/hostname1", service, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService("org.freedesktop.hostname1"));
    }
    std::optional<QString> ask() {
        return run(platform::readHostnamedPrettyName(QDBusConnection::connectToBus(address, "hostnamed-client"),
                                                     std::chrono::milliseconds(30000)));
    }
};

} // namespace

TEST_F(PrivateBus, ReadsThePrettyHostname) {
    FakeHostnamed service("Ana’s Laptop");
    serve(&service);
    EXPECT_EQ(ask(), "Ana’s Laptop");
}

TEST_F(PrivateBus, AnEmptyNameOrNoServiceGivesNone) {
    // This first ask comes before serve, so no connection owns the name yet.
    EXPECT_EQ(ask(), std::nullopt) << "nobody owns the name";
    FakeHostnamed service("");
    serve(&service);
    EXPECT_EQ(ask(), std::nullopt);
}

// The connection name was never connected, so a 1 ms timeout is enough: no reply can arrive.
TEST(Hostnamed, ADisconnectedBusGivesNone) {
    EXPECT_EQ(run(platform::readHostnamedPrettyName(QDBusConnection("never-connected"), std::chrono::milliseconds(1))),
              std::nullopt);
}

#include "hostnamed_test.moc"
