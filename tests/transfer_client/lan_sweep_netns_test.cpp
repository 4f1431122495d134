// The sweep end to end over real links: receiver harnesses in network
// namespaces of their own on two /24 networks, on the real port, found by the
// sweeper harness in a namespace that is on both networks through veth pairs
// and bridges. The sweeper is given the addresses of that namespace, so it
// probes all 508 addresses of the two networks, and nothing else.
#include "tests/support/lab_harnesses.h"
#include "tests/support/test_support.h"
#include "tests/transfer_client/test_certificate.h"

#include <QFileInfo>
#include <QStandardPaths>

using testsupport::NetnsLab;
using testsupport::testCertificate;

namespace {

QString harness(const QString &name) {
    const QString path = QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools/") + name;
    return QFileInfo(path).isExecutable() ? path : QString();
}

std::string show(const QString &value) { return value.toStdString(); }
std::string show(const QStringList &values) { return values.join(QLatin1Char('\n')).toStdString(); }

// An HTTPS server on port 42443 of one namespace that answers every request
// with a fixed status and JSON body, under a certificate of the test's choice.
class FixedAnswerServer {
public:
    FixedAnswerServer(NetnsLab &lab, const QString &netns, const testsupport::TempDir &dir, const testsupport::TestCertificate &certificate,
                      int status, const QString &body) {
        const QString name = netns.section(QLatin1Char('-'), -4);
        const QString pem = dir.file(name + QStringLiteral(".pem"));
        const QString bodyFile = dir.file(name + QStringLiteral(".json"));
        const QString script = dir.file(name + QStringLiteral(".sh"));
        testsupport::writeFile(pem, certificate.certificatePem + certificate.privateKeyPem);
        testsupport::writeFile(bodyFile, body.toUtf8());
        // Reads the request head, then answers with a length, as receivers do.
        testsupport::writeFile(script, QByteArrayLiteral(
            "export LC_ALL=C\n"
            "while IFS= read -r line && [[ $line != $'\\r' && -n $line ]]; do :; done\n"
            "body=$(cat \"$1\")\n"
            "printf 'HTTP/1.1 %s X\\r\\nContent-Type: application/json\\r\\nContent-Length: %d\\r\\nConnection: close\\r\\n\\r\\n%s' "
            "\"$2\" \"${#body}\" \"$body\"\n"));
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            problem_ = QStringLiteral("socat is not installed");
            return;
        }
        process_ = &lab.start(netns, socat,
                              {QStringLiteral("-d"), QStringLiteral("-d"),
                               QStringLiteral("OPENSSL-LISTEN:42443,reuseaddr,fork,verify=0,cert=") + pem,
                               QStringLiteral("EXEC:/bin/bash ") + script + QLatin1Char(' ') + bodyFile + QLatin1Char(' ') +
                                   QString::number(status)});
        process_->setReadChannel(QProcess::StandardError);
        if (!waitForLog("listening on")) problem_ = QStringLiteral("socat did not listen: ") + QString::fromLocal8Bit(log_);
    }

    const QString &problem() const { return problem_; }
    // Whether a connection reached it, so that leaving it out means something.
    bool wasAsked() { return waitForLog("accepting connection"); }

private:
    bool waitForLog(const char *words) {
        if (!process_) return false;
        while (!log_.contains(words)) {
            if (!process_->waitForReadyRead(30'000)) return false;
            log_ += process_->readAllStandardError();
        }
        return true;
    }

    QProcess *process_ = nullptr;
    QByteArray log_;
    QString problem_;
};

} // namespace

TEST(LanSweepInNamespaces, FindsEveryReceiverOfTwoNetworksOnceWithItsIdentity) {
    const QString receiver = harness(QStringLiteral("receiver"));
    const QString sweeper = harness(QStringLiteral("sweeper"));
    if (receiver.isEmpty() || sweeper.isEmpty()) GTEST_SKIP() << "the receiver and sweeper harnesses are not built";
    NetnsLab lab;
    if (!lab.unavailableReason().isEmpty()) GTEST_SKIP() << "no network namespaces: " << show(lab.unavailableReason());

    ASSERT_TRUE(lab.addNetwork(QStringLiteral("10.77.1")) && lab.addNetwork(QStringLiteral("10.77.2"))) << show(lab.lastError());
    // Both ends of the probed range, one inside it, and one on the other network.
    QStringList receiverHosts;
    for (const auto &[network, last] : {std::pair{"10.77.1", 2}, {"10.77.1", 128}, {"10.77.1", 254}, {"10.77.2", 77}}) {
        receiverHosts.append(lab.addHost(QString::fromLatin1(network), last));
        ASSERT_FALSE(receiverHosts.last().isEmpty()) << show(lab.lastError());
    }
    const QString impostorHost = lab.addHost(QStringLiteral("10.77.1"), 50);
    const QString notReadyHost = lab.addHost(QStringLiteral("10.77.2"), 51);
    ASSERT_FALSE(impostorHost.isEmpty() || notReadyHost.isEmpty()) << show(lab.lastError());

    testsupport::TempDir dir;
    QString error;
    const auto identities = testsupport::startReceivers(lab, receiver, dir.path(), receiverHosts, &error);
    ASSERT_TRUE(identities) << show(error);
    // The impostor replays a real receiver's identity under a certificate of its own.
    FixedAnswerServer impostor(lab, impostorHost, dir, testCertificate(0), 200, identities->first());
    FixedAnswerServer notReady(lab, notReadyHost, dir, testCertificate(0), 503, QStringLiteral(R"({"status":"not ready"})"));
    ASSERT_TRUE(impostor.problem().isEmpty() && notReady.problem().isEmpty()) << show(impostor.problem() + notReady.problem());

    QStringList expected = *identities;
    expected.sort();
    const QStringList hubAddresses = {QStringLiteral("10.77.1.1"), QStringLiteral("10.77.2.1")};
    const testsupport::SweepRun run = testsupport::runSweeper(lab, sweeper, hubAddresses);
    ASSERT_TRUE(run.error.isEmpty()) << show(run.error);
    EXPECT_EQ(run.probed, 508);
    QStringList found = run.found;
    found.sort();
    EXPECT_EQ(found, expected) << "found:\n" << show(run.found) << "\nexpected:\n" << show(*identities);
    EXPECT_TRUE(impostor.wasAsked());
    EXPECT_TRUE(notReady.wasAsked());

    // A desktop with a web proxy configured: the probes still go straight to
    // the local addresses (nothing listens at the proxy's address).
    const testsupport::SweepRun proxied =
        testsupport::runSweeper(lab, sweeper, hubAddresses, {QStringLiteral("http_proxy=http://10.77.1.1:3128"),
                                                             QStringLiteral("https_proxy=http://10.77.1.1:3128")});
    ASSERT_TRUE(proxied.error.isEmpty()) << show(proxied.error);
    found = proxied.found;
    found.sort();
    EXPECT_EQ(found, expected) << "found through the proxy settings:\n" << show(proxied.found);
}
