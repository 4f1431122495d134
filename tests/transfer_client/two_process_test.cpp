// Sending to the receiver harness in another process, which is killed in the
// middle of a large file and started again.
#include "app/transfer/upload_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/receiver_process.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace quaylet;
using testsupport::ReceiverProcess;
using testsupport::receiverProgram;

namespace {

QByteArray sha256OfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

TEST(TwoProcesses, SendResumesAfterTheReceiverIsKilledMidFile) {
    const QString program = receiverProgram();
    if (program.isEmpty()) GTEST_SKIP() << "the receiver harness is not built";

    testsupport::TempDir dir;
    const QString received = dir.file(QStringLiteral("received"));
    const QString state = dir.file(QStringLiteral("receiver-state"));
    QDir().mkpath(received);
    QDir().mkpath(state);

    const qint64 size = 50LL * 1024 * 1024;
    const QString source = dir.file(QStringLiteral("movie.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int b = 0; b < 50; ++b) {
            for (qsizetype i = 0; i < block.size(); ++i) block[i] = char((i * 131 + b * 17 + i / 4093) & 0xff);
            file.write(block);
        }
    }
    UploadFile file;
    file.fileId = QStringLiteral("movie");
    file.fileName = QStringLiteral("movie.bin");
    file.mimeType = QStringLiteral("application/octet-stream");
    file.sizeBytes = size;
    file.path = source;
    file.modifiedMilliseconds = QFileInfo(source).lastModified().toMSecsSinceEpoch();

    platform::MemoryPreferences preferences;
    TransferContext context;
    context.preferences = &preferences;
    context.clock = &platform::systemClock();
    const auto peerAt = [](const ReceiverProcess &receiver) {
        return QrPeer(QStringLiteral("receiver-harness"), QStringLiteral("Harness"), QStringLiteral("linux"),
                      QStringLiteral("127.0.0.1"), receiver.fingerprint, {}, receiver.port, detail::identityExpiry());
    };

    auto first = std::make_unique<ReceiverProcess>();
    ASSERT_TRUE(first->start(program, received, state)) << first->process.readAllStandardError().toStdString();
    const QString fingerprint = first->fingerprint;
    QProcess *victim = &first->process;
    bool killed = false;
    auto killMidFile = [&](const UploadProgress &p) {
        if (!killed && p.fileSent >= 20 * 1024 * 1024) {
            killed = true;
            victim->kill();
        }
    };
    EXPECT_THROW(testsupport::run(uploadFiles(context, {file}, QStringLiteral("Laptop"), killMidFile, peerAt(*first), true)),
                 platform::QuayletError);
    ASSERT_TRUE(killed);
    first.reset();

    ReceiverProcess second;
    ASSERT_TRUE(second.start(program, received, state)) << second.process.readAllStandardError().toStdString();
    EXPECT_EQ(second.fingerprint, fingerprint); // the identity outlives the process
    QList<UploadProgress> progress;
    testsupport::run(uploadFiles(context, {file}, QStringLiteral("Laptop"),
                                 [&](const UploadProgress &p) { progress.append(p); }, peerAt(second), true));

    ASSERT_FALSE(progress.isEmpty());
    EXPECT_GT(progress.first().fileSent, 0) << "the second send started over instead of resuming";
    EXPECT_LT(progress.first().fileSent, size);
    EXPECT_EQ(progress.last().fileSent, size);
    EXPECT_EQ(sha256OfFile(received + QStringLiteral("/Laptop/movie.bin")), sha256OfFile(source));
    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral("/Laptop/movie.bin.") +
                                   QString::number(*file.modifiedMilliseconds) + QStringLiteral(".part")));
}

} // namespace
