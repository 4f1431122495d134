// Sends that one device starts together all complete: each has a session of
// its own for as long as it sends, however many run beside it.
#include "server_fixture.h"

#include "app/transfer/upload_client.h"
#include "tests/transfer_client/send_outcome.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace servertest;
using quaylet::UploadFile;

namespace {

// Each test runs against the server that ServerTest starts with start().
class ConcurrentSendsTest : public ServerTest {
protected:
    // The context's file sync points at the fixture's own noFlush member, which lives as long as
    // the fixture.
    ConcurrentSendsTest() { ctx.fileSync = &noFlush; }

    NoFlush noFlush;
};

TEST_F(ConcurrentSendsTest, EverySendStartedTogetherFromOneDeviceCompletesIntact) {
    struct Case {
        int sends;
        int filesEach;
    };
    // The cases cover few sends with many files, many single-file sends, and 64 concurrent sends
    // of one or twenty files. Each case starts its own server and tears it down at the end of the
    // loop.
    for (const Case c : {Case{8, 200}, Case{20, 1}, Case{64, 1}, Case{64, 20}}) {
        SCOPED_TRACE(testing::Message() << c.sends << " sends of " << c.filesEach << " files");
        start();
        // Each send is a folder of its own, as the window starts them.
        std::vector<std::shared_ptr<testsupport::SendOutcome>> outcomes;
        std::vector<QCoro::Task<void>> watching;
        for (int s = 0; s < c.sends; ++s) {
            QList<UploadFile> files;
            for (int f = 0; f < c.filesEach; ++f) {
                UploadFile file;
                // fileIds are unique across all sends. File names repeat, but each relativePath
                // puts its send in its own folder, so nothing collides under receipts/Laptop.
                file.fileId = QStringLiteral("send%1-file%2").arg(s).arg(f);
                file.fileName = QStringLiteral("f%1.bin").arg(f);
                file.relativePath = QStringLiteral("folder%1/f%2.bin").arg(s).arg(f);
                file.mimeType = QStringLiteral("application/octet-stream");
                // The content depends on both the send and the file index, so a file written into
                // another send's folder shows up as a mismatch.
                file.bytes = patternBytes(100 + f, s);
                file.sizeBytes = file.bytes->size();
                files.append(file);
            }
            auto outcome = std::make_shared<testsupport::SendOutcome>();
            outcomes.push_back(outcome);
            // Every upload is started before any is waited on, so the sends run against the server
            // at the same time.
            watching.push_back(testsupport::watchSend(
                quaylet::uploadFiles(ctx, files, QStringLiteral("Laptop"), {}, pairedPeer(), true), outcome));
        }
        waitUntil(
            [&] {
                return std::all_of(outcomes.cbegin(), outcomes.cend(), [](const auto &o) { return o->finished; });
            },
            "every send ended");
        for (int s = 0; s < c.sends; ++s) {
            EXPECT_EQ(outcomes[size_t(s)]->failure, QString()) << "send " << s;
            EXPECT_EQ(outcomes[size_t(s)]->confirmed.size(), c.filesEach) << "send " << s;
            for (int f = 0; f < c.filesEach; ++f) {
                const QString path = receipts() + QStringLiteral("/Laptop/folder%1/f%2.bin").arg(s).arg(f);
                EXPECT_EQ(testsupport::readFile(path), patternBytes(100 + f, s)) << path.toStdString();
            }
        }
        // The server is restarted and released and the receipts are removed, so the next case
        // starts from an empty receiver.
        testsupport::run(quaylet::TransferServer::restart());
        server.reset();
        QDir(receipts()).removeRecursively();
    }
}

} // namespace
