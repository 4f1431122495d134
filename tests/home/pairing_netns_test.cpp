// Two copies of the desktop host, each in a network namespace of its own on
// one /24 network: one sweeps the network and pairs, the other accepts the
// request, and both then list each other.
#include "tests/support/netns_lab.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <QFileInfo>

using testsupport::NetnsLab;

namespace {

constexpr int sweepsBeforeGivingUp = 4;

QString pairingHost() {
    const QString path = QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools/pairing_host/pairing_host");
    return QFileInfo(path).isExecutable() ? path : QString();
}

// One running copy and what it printed.
class HostCopy {
public:
    HostCopy(NetnsLab &lab, const QString &netns, const QString &home) {
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process_ = &lab.start(netns, pairingHost(), {},
                              {QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
                               QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                               QStringLiteral("XDG_RUNTIME_DIR=") + home + QStringLiteral("/runtime"),
                               QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + home + QStringLiteral("/no-bus"),
                               QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    }

    // The next line that starts with `prefix`, or empty after `limit`.
    QString waitFor(const QString &prefix, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        QDeadlineTimer deadline(limit);
        while (!deadline.hasExpired()) {
            for (qsizetype i = 0; i < lines_.size(); ++i) {
                if (lines_[i].startsWith(prefix)) return lines_.takeAt(i);
            }
            if (process_->state() == QProcess::NotRunning) break;
            process_->waitForReadyRead(100);
            buffer_ += process_->readAllStandardOutput();
            qsizetype end;
            while ((end = buffer_.indexOf('\n')) >= 0) {
                lines_ << QString::fromUtf8(buffer_.left(end).trimmed());
                buffer_.remove(0, end + 1);
            }
        }
        return {};
    }
    void send(const char *command) {
        process_->write(command);
        process_->write("\n");
        process_->waitForBytesWritten(5000);
    }
    // The paired device ids once they include `id`, asking again until then.
    QString peersOnceListing(const QString &id) {
        QDeadlineTimer deadline(std::chrono::seconds(30));
        QString peers;
        while (!deadline.hasExpired()) {
            send("peers");
            peers = waitFor(QStringLiteral("peers "));
            if (peers.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(id)) return peers;
        }
        return peers;
    }
    QString errors() { return QString::fromLocal8Bit(process_->readAllStandardError()); }

private:
    QProcess *process_;
    QByteArray buffer_;
    QStringList lines_;
};

} // namespace

TEST(PairingInNamespaces, OneCopySweepsTheOtherAcceptsAndBothListEachOther) {
    if (pairingHost().isEmpty()) GTEST_SKIP() << "the pairing host harness is not built";
    NetnsLab lab;
    if (!lab.unavailableReason().isEmpty()) GTEST_SKIP() << lab.unavailableReason().toStdString();
    ASSERT_TRUE(lab.addNetwork(QStringLiteral("10.78.1"))) << lab.lastError().toStdString();
    const QString first = lab.addHost(QStringLiteral("10.78.1"), 10);
    const QString second = lab.addHost(QStringLiteral("10.78.1"), 11);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << lab.lastError().toStdString();

    testsupport::TempDir dir;
    HostCopy sweeping(lab, first, dir.file(QStringLiteral("first")));
    HostCopy accepting(lab, second, dir.file(QStringLiteral("second")));
    const QString sweepingId = sweeping.waitFor(QStringLiteral("ready ")).mid(6);
    const QString acceptingId = accepting.waitFor(QStringLiteral("ready ")).mid(6);
    ASSERT_FALSE(sweepingId.isEmpty()) << sweeping.errors().toStdString();
    ASSERT_FALSE(acceptingId.isEmpty()) << accepting.errors().toStdString();
    ASSERT_NE(sweepingId, acceptingId);

    // A sweep's 400 ms steps can miss a copy on a loaded machine; the user
    // then presses Network again, and so does the test, a few times.
    accepting.send("accept");
    QString accepted;
    for (int sweep = 0; sweep < sweepsBeforeGivingUp && accepted.isEmpty(); ++sweep) {
        sweeping.send("sweep");
        ASSERT_EQ(sweeping.waitFor(QStringLiteral("sweeping")), QStringLiteral("sweeping")) << "the Devices pane's button";
        accepted = accepting.waitFor(QStringLiteral("accepted"), std::chrono::seconds(10));
    }
    ASSERT_EQ(accepted, QStringLiteral("accepted")) << accepting.errors().toStdString();
    EXPECT_EQ(sweeping.peersOnceListing(acceptingId), QStringLiteral("peers ") + acceptingId);
    EXPECT_EQ(accepting.peersOnceListing(sweepingId), QStringLiteral("peers ") + sweepingId);
}
