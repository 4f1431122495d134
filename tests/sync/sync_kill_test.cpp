// A folder Sync run by the headless sync harness against the receiver harness,
// each in its own process, cut on both sides: the sync process killed mid-run
// and again while it verifies what came before its resume point, the receiver
// killed in the middle of a large file and started again, and the sync
// process asked to end. Each start resumes from the stored checkpoint.
#include "syncer_run.h"

#include "tests/support/receiver_process.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>

using synctest::SyncerRun;
using synctest::treeDigest;
using testsupport::ReceiverProcess;

namespace {

// "checkpoint <state> <nextOffset> <verifying> <verificationOffset> <confirmed>"
struct CheckpointLine {
    QString state;
    qint64 nextOffset = 0;
    bool verifying = false;
    qint64 verificationOffset = 0;
};
std::optional<CheckpointLine> checkpointLine(const QString &line) {
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 6 || parts[0] != QLatin1String("checkpoint")) return std::nullopt;
    return CheckpointLine{parts[1], parts[2].toLongLong(), parts[3] == QLatin1String("1"), parts[4].toLongLong()};
}
std::optional<CheckpointLine> lastCheckpoint(const QStringList &lines) {
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (auto c = checkpointLine(*it)) return c;
    }
    return std::nullopt;
}

// The first "progress <key> <sent> <size>" of `key` after line `from`: its sent count.
std::optional<qint64> firstProgressAfter(const QStringList &lines, qsizetype from, const QString &key) {
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == QLatin1String("progress") && parts[1] == key) return parts[2].toLongLong();
    }
    return std::nullopt;
}

constexpr int smallFiles = 500;
constexpr qint64 bigSize = 16LL << 20;

TEST(SyncKills, EveryCutResumesAndNoConfirmedFileIsSentTwice) {
    const QString receiverProgram = testsupport::receiverProgram();
    const QString syncer = testsupport::toolProgram(QStringLiteral("syncer"));
    if (receiverProgram.isEmpty() || syncer.isEmpty()) GTEST_SKIP() << "the harnesses are not built";

    testsupport::TempDir dir;
    const QString source = dir.file(QStringLiteral("Album"));
    QRandomGenerator random(20);
    for (int i = 0; i < smallFiles; ++i) {
        QByteArray bytes(4096, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        testsupport::writeFile(QStringLiteral("%1/f%2.txt").arg(source).arg(i, 3, 10, QLatin1Char('0')), bytes);
    }
    // Sorted after f300.txt: the 302nd file.
    const QString bigKey = QStringLiteral("Album/f300-big.bin");
    {
        QByteArray bytes(int(bigSize), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        testsupport::writeFile(dir.file(bigKey), bytes);
    }
    const QString received = dir.file(QStringLiteral("received"));
    const QString receiverState = dir.file(QStringLiteral("receiver-state"));
    QDir().mkpath(received);
    QDir().mkpath(receiverState);

    auto receiver = std::make_unique<ReceiverProcess>();
    ASSERT_TRUE(receiver->start(receiverProgram, received, receiverState));
    const int port = receiver->port;
    const QString identityFile = dir.file(QStringLiteral("identity.json"));
    testsupport::writeFile(identityFile, receiver->identity.toUtf8());
    const QStringList arguments{QStringLiteral("--identity"), QLatin1Char('@') + identityFile,
                                QStringLiteral("--folder"),   source,
                                QStringLiteral("--state"),    dir.file(QStringLiteral("sync-state")),
                                QStringLiteral("--time-speed"), QStringLiteral("20")};

    QHash<QString, int> deliveries;
    // No upload of a file that an earlier start (or this one) had delivered.
    const auto account = [&deliveries](const SyncerRun &run, const char *which) {
        for (const QString &line : run.lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() < 2) continue;
            if (parts[0] == QLatin1String("upload")) {
                EXPECT_EQ(deliveries.value(parts[1]), 0) << which << ": " << parts[1].toStdString() << " sent again";
            }
            if (parts[0] == QLatin1String("delivered")) ++deliveries[parts[1]];
        }
    };

    // 1. Fresh, killed during the large file, after checkpoints past 100 files.
    {
        SyncerRun run(syncer, arguments);
        ASSERT_TRUE(run.readUntil([&bigKey](const QString &line) {
            const QStringList parts = line.split(QLatin1Char(' '));
            return parts.size() == 4 && parts[0] == QLatin1String("progress") && parts[1] == bigKey &&
                   parts[2].toLongLong() >= (2 << 20);
        })) << run.errors().toStdString();
        run.killNow();
        const auto saved = lastCheckpoint(run.lines);
        ASSERT_TRUE(saved);
        ASSERT_GT(saved->nextOffset, 100) << "the run stores its position while it goes";
        EXPECT_FALSE(run.keysOf(QStringLiteral("delivered")).contains(bigKey));
        account(run, "first start");
    }

    // 2. Resumes at its position; the receiver is killed in the middle of the
    // large file and started again; then killed while verifying the files
    // before its resume point.
    {
        SyncerRun run(syncer, arguments + QStringList{QStringLiteral("--hold-prefix-batch"), QStringLiteral("2")});
        ASSERT_TRUE(run.readUntil([&bigKey](const QString &line) {
            const QStringList parts = line.split(QLatin1Char(' '));
            return parts.size() == 4 && parts[0] == QLatin1String("progress") && parts[1] == bigKey &&
                   parts[2].toLongLong() >= (6 << 20);
        })) << run.errors().toStdString();
        const auto resumedAt = firstProgressAfter(run.lines, 0, bigKey);
        EXPECT_GT(resumedAt.value_or(0), 0) << "the large file goes on from the receiver's part file";

        run.signal(SIGSTOP); // so the receiver goes mid-file, whatever the machine's speed
        receiver.reset();
        receiver = std::make_unique<ReceiverProcess>();
        ASSERT_TRUE(receiver->start(receiverProgram, received, receiverState,
                                    {QStringLiteral("--port"), QString::number(port)}));
        const qsizetype restartedAt = run.lines.size();
        run.signal(SIGCONT);

        ASSERT_TRUE(run.readUntil([](const QString &line) { return line == QLatin1String("holding"); }))
            << run.errors().toStdString();
        const auto afterRestart = firstProgressAfter(run.lines, restartedAt, bigKey);
        EXPECT_GT(afterRestart.value_or(0), 0) << "after the receiver's restart the file goes on where it stood";
        EXPECT_EQ(run.keysOf(QStringLiteral("delivered")).count(bigKey), 1);
        const auto saved = lastCheckpoint(run.lines);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->verifying);
        run.killNow();
        account(run, "second start");
    }

    // 3. Resumes verifying; asked to end, it stores where it stood as stopped.
    {
        SyncerRun run(syncer, arguments + QStringList{QStringLiteral("--hold-prefix-batch"), QStringLiteral("1")});
        ASSERT_TRUE(run.readUntil([](const QString &line) { return line == QLatin1String("holding"); }))
            << run.errors().toStdString();
        run.signal(SIGTERM);
        EXPECT_EQ(run.waitForExit(), 1);
        EXPECT_TRUE(run.lines.contains(QStringLiteral("terminated")));
        const auto saved = lastCheckpoint(run.lines);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->state, QStringLiteral("stopped"));
        EXPECT_TRUE(saved->verifying) << "the position is kept";
        account(run, "third start");
    }

    // 4. Finishes.
    {
        SyncerRun run(syncer, arguments);
        EXPECT_EQ(run.waitForExit(), 0) << run.lines.join(QLatin1Char('\n')).toStdString() << run.errors().toStdString();
        EXPECT_TRUE(run.lines.contains(QStringLiteral("ended complete complete %1").arg(smallFiles + 1)));
        account(run, "fourth start");
    }

    for (auto it = deliveries.cbegin(); it != deliveries.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
    const QHash<QString, QString> sent = treeDigest(source);
    const QHash<QString, QString> got = treeDigest(received + QStringLiteral("/Sync harness/Album"));
    EXPECT_EQ(sent.size(), smallFiles + 1);
    EXPECT_TRUE(got == sent) << "the received tree matches the source";
}

} // namespace
