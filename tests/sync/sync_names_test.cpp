// Source files whose names the receiver maps alike each keep a copy of their
// own there, run after run: the sync harness against the receiver harness.
#include "syncer_run.h"

#include "app/transfer/received_files.h"
#include "tests/support/receiver_process.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

using synctest::SyncerRun;
using testsupport::ReceiverProcess;

namespace {

struct SourceFile {
    QString name;      // inside the synced folder
    QByteArray bytes;
    QString arrivesAs; // inside the sender's folder on the receiver
};

QByteArray filled(qsizetype size, char c) { return QByteArray(size, c); }

QHash<QString, QString> expectedTree(const std::vector<SourceFile> &files) {
    QHash<QString, QString> tree;
    for (const SourceFile &file : files) {
        tree.insert(QStringLiteral("Album/") + file.arrivesAs,
                    QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex()));
    }
    return tree;
}

TEST(SyncNames, FilesWhoseNamesMeetOnTheReceiverKeepTheirOwnCopies) {
    const QString receiverProgram = testsupport::receiverProgram();
    const QString syncer = testsupport::toolProgram(QStringLiteral("syncer"));
    if (receiverProgram.isEmpty() || syncer.isEmpty()) GTEST_SKIP() << "the harnesses are not built";

    // 232 bytes alike, then 8 that a name of 240 bytes loses beside its part suffix.
    const QString alike(232, QLatin1Char('x'));
    std::vector<SourceFile> files = {
        // Characters the receiver replaces, same size; one name is another's numbered form already.
        {QStringLiteral("a:b.txt"), "AAAA", QStringLiteral("a_b.txt")},
        {QStringLiteral("a?b.txt"), "BBBB", QStringLiteral("a_b (3).txt")},
        {QStringLiteral("a_b (2).txt"), "CCCC", QStringLiteral("a_b (2).txt")},
        // The same with other sizes.
        {QStringLiteral("c:d.txt"), "DDDDD", QStringLiteral("c_d.txt")},
        {QStringLiteral("c?d.txt"), "EEEEEEE", QStringLiteral("c_d (2).txt")},
        // Long names cut to one name, same size and another.
        {alike + QStringLiteral("1111.jpg"), filled(3000, '1'), alike + QStringLiteral(".jpg")},
        {alike + QStringLiteral("2222.jpg"), filled(3000, '2'), QString(228, QLatin1Char('x')) + QStringLiteral(" (2).jpg")},
        {alike + QStringLiteral("3333.jpg"), filled(5000, '3'), QString(228, QLatin1Char('x')) + QStringLiteral(" (3).jpg")},
        // A file whose name is that of a folder of another file.
        {QStringLiteral("e:f"), "F", QStringLiteral("e_f (2)")},
        {QStringLiteral("e?f/g.txt"), "G", QStringLiteral("e_f/g.txt")},
    };

    testsupport::TempDir dir;
    const QString source = dir.file(QStringLiteral("Album"));
    // Times long past: a copy of the same size would count as current by its
    // status change alone, so only a path of its own gets a file there.
    qint64 modified = 1'600'000'000'000;
    const auto write = [&source, &modified](const SourceFile &file) {
        const QString path = source + QLatin1Char('/') + file.name;
        testsupport::writeFile(path, file.bytes);
        quaylet::setFileModifiedMilliseconds(path, modified += 1000);
    };
    for (const SourceFile &file : files) write(file);

    const QString received = dir.file(QStringLiteral("received"));
    QDir().mkpath(received);
    QDir().mkpath(dir.file(QStringLiteral("receiver-state")));
    ReceiverProcess receiver;
    ASSERT_TRUE(receiver.start(receiverProgram, received, dir.file(QStringLiteral("receiver-state"))));
    const QString identityFile = dir.file(QStringLiteral("identity.json"));
    testsupport::writeFile(identityFile, receiver.identity.toUtf8());
    const QStringList arguments{QStringLiteral("--identity"), QLatin1Char('@') + identityFile,
                                QStringLiteral("--folder"),   source,
                                QStringLiteral("--state"),    dir.file(QStringLiteral("sync-state")),
                                QStringLiteral("--time-speed"), QStringLiteral("20")};
    const QString arrived = received + QStringLiteral("/Sync harness");
    const QString ended = QStringLiteral("ended complete complete %1").arg(files.size());

    {
        SyncerRun run(syncer, arguments);
        EXPECT_EQ(run.waitForExit(), 0) << run.lines.join('\n').toStdString() << run.errors().toStdString();
        EXPECT_TRUE(run.lines.contains(ended));
        EXPECT_EQ(run.keysOf(QStringLiteral("delivered")).size(), qsizetype(files.size()));
        EXPECT_EQ(synctest::treeDigest(arrived), expectedTree(files));
    }
    {
        SyncerRun run(syncer, arguments);
        EXPECT_EQ(run.waitForExit(), 0) << run.errors().toStdString();
        EXPECT_TRUE(run.lines.contains(ended));
        EXPECT_EQ(run.keysOf(QStringLiteral("upload")), QStringList()) << "every file is found where it went";
    }
    {
        files[4].bytes = "a longer change";
        write(files[4]);
        SyncerRun run(syncer, arguments);
        EXPECT_EQ(run.waitForExit(), 0) << run.errors().toStdString();
        EXPECT_EQ(run.keysOf(QStringLiteral("upload")), QStringList{QStringLiteral("Album/c_d (2).txt")});
        EXPECT_EQ(synctest::treeDigest(arrived), expectedTree(files)) << "only its own copy changed";
    }
    {
        // A newcomer first in the folder, of the size and time of the copy at
        // the name it would take: it is numbered, and sent.
        files.push_back({QStringLiteral("a*b.txt"), "ZZZZ", QStringLiteral("a_b (4).txt")});
        modified = 1'600'000'000'000;
        write(files.back());
        SyncerRun run(syncer, arguments);
        EXPECT_EQ(run.waitForExit(), 0) << run.errors().toStdString();
        EXPECT_EQ(run.keysOf(QStringLiteral("upload")), QStringList{QStringLiteral("Album/a_b (4).txt")});
        EXPECT_EQ(synctest::treeDigest(arrived), expectedTree(files));
    }
}

} // namespace
