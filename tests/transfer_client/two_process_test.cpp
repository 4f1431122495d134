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

// Searches the tools folder and its subfolders for an executable file named sender and takes the
// first match; the empty result when nothing is built turns the second test into a skip.
QString senderProgram() {
    QDirIterator it(QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools"), {QStringLiteral("sender")},
                    QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Streams the file through the hash without loading it whole and returns lower-case hex; a file
// that cannot be opened gives an empty array.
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

    // 50 MiB, so the kill at 20 MiB below leaves the receiver holding a part file well short of
    // the end.
    const qint64 size = 50LL * 1024 * 1024;
    const QString source = dir.file(QStringLiteral("movie.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int b = 0; b < 50; ++b) {
            // Each byte depends on its place in the block, the block number and i / 4093, so no
            // two blocks are equal and a chunk written at the wrong offset changes the final hash.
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
    // The modification time is sent along and becomes part of the part file's name, which the last
    // check of this test looks for.
    file.modifiedMilliseconds = QFileInfo(source).lastModified().toMSecsSinceEpoch();

    platform::MemoryPreferences preferences;
    TransferContext context;
    context.preferences = &preferences;
    context.clock = &platform::systemClock();
    // Both runs of the receiver are reached at the loopback address with the fingerprint and port
    // that process reported after starting.
    const auto peerAt = [](const ReceiverProcess &receiver) {
        return QrPeer(QStringLiteral("receiver-harness"), QStringLiteral("Harness"), QStringLiteral("linux"),
                      QStringLiteral("127.0.0.1"), receiver.fingerprint, {}, receiver.port, detail::identityExpiry());
    };

    auto first = std::make_unique<ReceiverProcess>();
    ASSERT_TRUE(first->start(program, received, state)) << first->process.readAllStandardError().toStdString();
    const QString fingerprint = first->fingerprint;
    QProcess *victim = &first->process;
    bool killed = false;
    // Kills the receiver on the first progress report at or past 20 MiB of the file; the flag
    // keeps later reports from killing it again.
    auto killMidFile = [&](const UploadProgress &p) {
        if (!killed && p.fileSent >= 20 * 1024 * 1024) {
            killed = true;
            victim->kill();
        }
    };
    // The send in flight must fail with a platform error once its receiver dies; the dead process
    // is then released before a new one starts on the same folders.
    EXPECT_THROW(testsupport::run(uploadFiles(context, {file}, QStringLiteral("Laptop"), killMidFile, peerAt(*first), true)),
                 platform::QuayletError);
    ASSERT_TRUE(killed);
    first.reset();

    ReceiverProcess second;
    // The second process gets the same received and state folders, so it finds the part file of
    // the first run and keeps the identity kept in the state folder.
    ASSERT_TRUE(second.start(program, received, state)) << second.process.readAllStandardError().toStdString();
    EXPECT_EQ(second.fingerprint, fingerprint); // the identity outlives the process
    QList<UploadProgress> progress;
    testsupport::run(uploadFiles(context, {file}, QStringLiteral("Laptop"),
                                 [&](const UploadProgress &p) { progress.append(p); }, peerAt(second), true));

    ASSERT_FALSE(progress.isEmpty());
    // A first report above zero and below the size shows the second send picked up from the
    // receiver's count instead of sending the whole file again.
    EXPECT_GT(progress.first().fileSent, 0) << "the second send started over instead of resuming";
    EXPECT_LT(progress.first().fileSent, size);
    EXPECT_EQ(progress.last().fileSent, size);
    EXPECT_EQ(sha256OfFile(received + QStringLiteral("/Laptop/movie.bin")), sha256OfFile(source));
    // The part file is named after the file and its modification time in milliseconds; its absence
    // shows the receiver removed it once the file was complete.
    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral("/Laptop/movie.bin.") +
                                   QString::number(*file.modifiedMilliseconds) + QStringLiteral(".part")));
}

// The progress lines of a sender harness run, as numbers: batchBytes,
// batchTotal, filesDone, fileCount, fileSent, fileSize.
QList<QList<qint64>> progressLines(const QByteArray &out) {
    // Keeps only lines that start with "progress " and reads fields 1 to 6 as numbers; a missing
    // or non-numeric field reads as 0, since an absent value is an empty array.
    QList<QList<qint64>> lines;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("progress ")) continue;
        const QList<QByteArray> fields = line.split(' ');
        QList<qint64> numbers;
        for (int i = 1; i <= 6; ++i) numbers.append(fields.value(i).toLongLong());
        lines.append(numbers);
    }
    return lines;
}

// Two pairs of source files collide on their names once sanitised; the first send is cut off
// partway, and the second must map each file back to the same part file and the same final name.
TEST(TwoProcesses, FilesOfOneSendThatShareANameNeverReplaceEachOtherAcrossAResume) {
    const QString receiver = receiverProgram(), sender = senderProgram();
    if (receiver.isEmpty() || sender.isEmpty()) GTEST_SKIP() << "the harnesses are not built";
    testsupport::TempDir dir;
    const QString received = dir.file(QStringLiteral("received"));
    QDir().mkpath(received);
    QDir().mkpath(dir.file(QStringLiteral("receiver-state")));

    // Four files that land on two names after sanitising, each of its own size
    // and bytes, so a swap or a replacement shows.
    const QStringList sources = {QStringLiteral("a/IMG_0001.JPG"), QStringLiteral("b/IMG_0001.JPG"),
                                 QStringLiteral("x?.txt"), QStringLiteral("x*.txt")};
    // The names the receiver must give, in the order of the sources: a second file of the same
    // name gets " (2)" before its extension, and characters not allowed in names become '_'.
    const QStringList arrived = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001 (2).JPG"),
                                 QStringLiteral("x_.txt"), QStringLiteral("x_ (2).txt")};
    const qint64 mib = 1024 * 1024;
    QStringList paths;
    qint64 total = 0;
    for (int i = 0; i < sources.size(); ++i) {
        // Sizes are 2 MiB plus i times 4099 bytes, so every file has its own length, and the byte
        // formula uses i as well, so even equal lengths would differ in content.
        QByteArray bytes(2 * mib + i * 4099, Qt::Uninitialized);
        for (qsizetype k = 0; k < bytes.size(); ++k) bytes[k] = char((k * (i + 3) + k / 1021) & 0xff);
        paths.append(dir.file(QStringLiteral("send/") + sources[i]));
        testsupport::writeFile(paths.last(), bytes);
        total += bytes.size();
    }

    ReceiverProcess running;
    ASSERT_TRUE(running.start(receiver, received, dir.file(QStringLiteral("receiver-state"))));
    // Runs the sender harness against the running receiver with its own state folder, the extra
    // arguments and the four paths, waiting up to two minutes, and returns the exit code and
    // everything written to standard output.
    const auto send = [&](QStringList extra) {
        QProcess process;
        process.start(sender, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                          QString::number(running.port), QStringLiteral("--fingerprint"), running.fingerprint,
                                          QStringLiteral("--state"), dir.file(QStringLiteral("sender-state"))} +
                                  extra + paths);
        EXPECT_TRUE(process.waitForFinished(120'000));
        return std::make_pair(process.exitCode(), process.readAllStandardOutput());
    };

    // The first send ends abruptly in the second file, as a crash would.
    const qint64 stopAt = 3 * mib;
    // The first file is 2 MiB long, so stopping after 3 MiB cuts the send 1 MiB into the second
    // file; the harness must report that with exit code 3.
    const auto [firstCode, firstOut] = send({QStringLiteral("--exit-after"), QString::number(stopAt)});
    ASSERT_EQ(firstCode, 3) << firstOut.toStdString();

    const auto [secondCode, secondOut] = send({});
    ASSERT_EQ(secondCode, 0) << secondOut.toStdString();
    // The success line names the file count and the byte total summed while the files were
    // written.
    EXPECT_TRUE(secondOut.contains("sent 4 " + QByteArray::number(total))) << secondOut.toStdString();
    // Reopened, the session mapped the second IMG_0001.JPG to the same part
    // file, so its first report starts where the first send stopped.
    const auto lines = progressLines(secondOut);
    // The first report with one file done (field 2) and the file not yet complete (field 4 below
    // field 5) is the first report of the second file of the resumed send.
    const auto secondImage = std::find_if(lines.begin(), lines.end(), [](const QList<qint64> &l) {
        return l[2] == 1 && l[4] < l[5];
    });
    ASSERT_NE(secondImage, lines.end());
    EXPECT_GT((*secondImage)[4], 0);

    for (int i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].toStdString());
        EXPECT_EQ(sha256OfFile(received + QStringLiteral("/Sender harness/") + arrived[i]), sha256OfFile(paths[i]));
    }
    // Hidden files are listed too, so a leftover part file would make the count exceed 4.
    const QStringList left = QDir(received + QStringLiteral("/Sender harness")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), 4) << left.join(", ").toStdString();
}

} // namespace
