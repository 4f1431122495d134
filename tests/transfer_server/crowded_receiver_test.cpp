// A receiver open to its whole network, crowded by hosts that each keep
// within their shares: a paired device's send still gets its session and
// completes, and answers that nobody reads hold only the piece in flight.
#include "server_fixture.h"

#include "app/transfer/upload_client.h"
#include "platform/memory_account.h"
#include "tests/transfer_client/send_outcome.h"

#include <nlohmann/json.hpp>

using namespace servertest;
using namespace std::chrono_literals;

namespace {

// Every loopback address is a host of its own to the receiver; the paired
// device sends from 127.0.0.1.
QHostAddress crowdHost(int n) { return QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + n / 200).arg(10 + n % 200)); }

QByteArray request(const QByteArray &method, const QString &path, const QByteArray &body = {}) {
    QByteArray head = method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: receiver\r\n";
    if (method == "POST") head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// A session of `files` one-byte files whose ids are `idChars` long at least.
QByteArray crowdSession(const QString &sessionId, int files, int idChars = 0) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const std::string pad(size_t(idChars), 'i');
    for (int i = 0; i < files; ++i) {
        list.push_back({{"fileId", pad + std::to_string(i)},
                        {"fileName", "f" + std::to_string(i) + ".bin"},
                        {"sizeBytes", 1}});
    }
    const nlohmann::ordered_json body = {
        {"sessionId", sessionId.toStdString()}, {"folderName", "crowd"}, {"files", std::move(list)}};
    return QByteArray::fromStdString(body.dump());
}

QString statusPath(const QString &sessionId) { return QStringLiteral("/api/session/%1/status").arg(sessionId); }

int statusOf(const QByteArray &answer) { return answer.mid(9, 3).toInt(); }

std::optional<QByteArray> bodyOf(const QByteArray &answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    return dechunked(QByteArrayView(answer).sliced(end + 4));
}

class CrowdedReceiverTest : public ServerTest {
protected:
    CrowdedReceiverTest() { ctx.fileSync = &noFlush; }

    // The paired device's send of `files` small files: empty when it completed.
    QString pairedSend(int files) {
        QList<quaylet::UploadFile> list;
        for (int f = 0; f < files; ++f) {
            quaylet::UploadFile file;
            file.fileId = QStringLiteral("paired-%1").arg(f);
            file.fileName = QStringLiteral("p%1.bin").arg(f);
            file.relativePath = QStringLiteral("paired/p%1.bin").arg(f);
            file.mimeType = QStringLiteral("application/octet-stream");
            file.bytes = patternBytes(10 + f, f);
            file.sizeBytes = file.bytes->size();
            list.append(file);
        }
        auto outcome = std::make_shared<testsupport::SendOutcome>();
        auto watching = testsupport::watchSend(
            quaylet::uploadFiles(ctx, list, QStringLiteral("Laptop"), {}, pairedPeer(), true), outcome);
        waitUntil([&] { return outcome->finished; }, "the paired device's send ended");
        if (!outcome->failure.isEmpty()) return outcome->failure;
        if (outcome->confirmed.size() != files) return QStringLiteral("only some files were confirmed");
        for (int f = 0; f < files; ++f) {
            if (testsupport::readFile(receipts() + QStringLiteral("/Laptop/paired/p%1.bin").arg(f)) !=
                patternBytes(10 + f, f)) {
                return QStringLiteral("a file arrived changed");
            }
        }
        return {};
    }

    NoFlush noFlush;
};

TEST_F(CrowdedReceiverTest, AnswersNobodyReadsHoldOnlyTheirPiecesAndASlowReaderGetsItsWhole) {
    start();
    constexpr int files = 4000;
    RawConnection opener(port(), crowdHost(0));
    opener.write(request("POST", QStringLiteral("/api/session"), crowdSession(QStringLiteral("wide"), files, 400)));
    ASSERT_EQ(statusOf(opener.readAnswer()), 201);

    // Forty connections of four hosts ask for the session's status, whose
    // answer is some megabytes, and read none of it.
    std::vector<std::unique_ptr<RawConnection>> unread;
    for (int h = 1; h <= 4; ++h) {
        for (int c = 0; c < 10; ++c) {
            unread.push_back(std::make_unique<RawConnection>(port(), crowdHost(h)));
            unread.back()->stopReading();
            unread.back()->write(request("GET", statusPath(QStringLiteral("wide"))));
        }
    }
    RawConnection slow(port(), crowdHost(5));
    slow.write(request("GET", statusPath(QStringLiteral("wide"))));
    const QByteArray answer = slow.readAnswerSlowly(64 * 1024);
    ASSERT_EQ(statusOf(answer), 200);
    const std::optional<QByteArray> body = bodyOf(answer);
    ASSERT_TRUE(body) << "the answer did not arrive whole";
    const auto status = nlohmann::json::parse(body->toStdString());
    ASSERT_EQ(status["files"].size(), size_t(files));
    EXPECT_EQ(status["files"][files - 1]["fileId"], std::string(400, 'i') + std::to_string(files - 1));

    // Meanwhile each unread answer has gone only as far as its peer let it.
    const auto account = server->memoryAccount();
    const qint64 connections = account->heldAs({platform::MemoryKind::connection});
    EXPECT_GT(body->size(), 1'500'000);
    EXPECT_LE(connections, qint64(unread.size() + 2) * 512 * 1024)
        << "answers of " << body->size() << " bytes each were held whole";
    EXPECT_LE(account->mostUsed(), account->total());
    for (const auto &connection : unread) EXPECT_EQ(statusOf(connection->readAnswer()), 200);
}

// Hosts that each keep a few sessions in use, within their shares, leave
// room for a paired device's sends: its 100,000-file session is opened, and
// a send of its completes.
TEST_F(CrowdedReceiverTest, HostsKeepingSessionsInUseWithinTheirSharesLeaveRoomForAPairedDevice) {
    struct Crowd {
        const char *what;
        int hosts;
        int sessionsEach;
        int filesEach;
    };
    const Crowd crowds[] = {
        {"6 hosts with 4 sessions of 4,545 files each", 6, 4, 4545},
        {"20 hosts with 4 one-file sessions each", 20, 4, 1},
    };
    for (const Crowd &crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        start();
        std::vector<std::unique_ptr<RawConnection>> hosts;
        auto sessionId = [](int h, int s) { return QStringLiteral("crowd-%1-%2").arg(h).arg(s); };
        for (int h = 0; h < crowd.hosts; ++h) {
            hosts.push_back(std::make_unique<RawConnection>(port(), crowdHost(h)));
            for (int s = 0; s < crowd.sessionsEach; ++s) {
                hosts.back()->write(request("POST", QStringLiteral("/api/session"),
                                            crowdSession(sessionId(h, s), crowd.filesEach)));
                ASSERT_EQ(statusOf(hosts.back()->readAnswer()), 201);
            }
        }
        // Long after they were opened, each host reads every session's status:
        // all of them are in use.
        clock.advance(10min);
        for (int h = 0; h < crowd.hosts; ++h) {
            for (int s = 0; s < crowd.sessionsEach; ++s) {
                hosts[size_t(h)]->write(request("GET", statusPath(sessionId(h, s))));
                ASSERT_EQ(statusOf(hosts[size_t(h)]->readAnswer()), 200);
            }
        }

        const HttpAnswer large =
            client->post(QStringLiteral("/api/session"), crowdSession(QStringLiteral("paired-large"), 100'000));
        EXPECT_EQ(large.status, 201) << large.body.left(200).toStdString();
        EXPECT_EQ(pairedSend(40), QString());
        for (int h = 0; h < crowd.hosts; ++h) {
            hosts[size_t(h)]->write(request("GET", statusPath(sessionId(h, crowd.sessionsEach - 1))));
            EXPECT_EQ(statusOf(hosts[size_t(h)]->readAnswer()), 200) << "host " << h << " lost its session";
        }
        hosts.clear();
        testsupport::run(quaylet::TransferServer::restart());
        server.reset();
    }
}

} // namespace
