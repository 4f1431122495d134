// Links inside the received folder (made by the user, a sync tool or a shared
// folder) never lead a write, a read, a hash or a status outside it.
#include "server_fixture.h"

#include "app/transfer/received_files_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

void link(const QString &target, const QString &at) {
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// Every entry under a folder with its content, as a link-free walk sees it.
QStringList snapshot(const QString &folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries << QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
                       (info.isFile() ? QString::fromLatin1(testsupport::readFile(path).toHex()) : QString());
    }
    entries.sort();
    return entries;
}

class LinksTest : public ServerTest {
protected:
    testsupport::TempDir outside;
};

TEST_F(LinksTest, LinkOnTheWayFailsThatFileAndTouchesNothingOutside) {
    start();
    const QByteArray bytes = patternBytes(20'000);
    const qint64 modified = 1'600'000'000'123;
    const QString bob = receipts() + QStringLiteral("/Bob");
    struct Case {
        const char *what;
        QString relativePath; // under Bob
        QString linkAt;       // under the received folder
        QString linkTo;
    };
    const Case cases[] = {
        {"sender folder", QStringLiteral("a.txt"), QStringLiteral("Bob"), outside.path()},
        {"sub-folder", QStringLiteral("sub/a.txt"), QStringLiteral("Bob/sub"), outside.path()},
        {"part file", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt.1600000000123.part"), outside.file("victim.txt")},
        // Holds exactly the offered bytes: the status must not tell.
        {"target", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt"), outside.file("same.txt")},
        {"target, a folder outside", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt"), outside.path()},
        {"link loop", QStringLiteral("a.txt"), QStringLiteral("Bob"), receipts() + QStringLiteral("/Bob")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(bob); // a link, when one was planted there
        QDir(bob).removeRecursively();
        QDir(outside.path()).removeRecursively();
        QDir().mkpath(outside.path());
        testsupport::writeFile(outside.file("victim.txt"), "precious");
        testsupport::writeFile(outside.file("same.txt"), bytes);
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(outside.file("same.txt")).constData(),
                              std::array<timespec, 2>{{{0, UTIME_OMIT}, {modified / 1000, 123'000'000}}}.data(), 0),
                  0);
        link(c.linkTo, receipts() + QLatin1Char('/') + c.linkAt);
        const QStringList before = snapshot(outside.path());
        hasher.calls.clear();

        for (const bool ordinary : {true, false}) {
            const ordered_json file = fileEntry("f", QStringLiteral("a.txt"), bytes, ordinary, modified, c.relativePath);
            openSession(sessionBody("s", "Bob", {file}, !ordinary));
            EXPECT_EQ(client->get(QStringLiteral("/api/session/s/status")).body,
                      R"({"sessionId":"s","overallStatus":"in_progress","files":[{"fileId":"f","status":"in_progress",)"
                      R"("bytesReceived":0,"sizeBytes":20000,"errorMessage":""}]})");
            const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s/f"), bytes, 0);
            EXPECT_EQ(answer.status, 422);
            EXPECT_EQ(ordered_json::parse(answer.body.toStdString()).value("error", ""), "cannot_store");
            EXPECT_EQ(ordered_json::parse(answer.body.toStdString()).value("message", ""),
                      quaylet::NotRegularFileError::peerMessage().toStdString());
            EXPECT_FALSE(answer.body.contains(documents.path().toUtf8()));
        }
        const HttpAnswer verify = client->post(
            QStringLiteral("/api/sync/verify"),
            verifyBody("Bob", {fileEntry("f", QStringLiteral("a.txt"), bytes, false, modified, c.relativePath)}));
        EXPECT_EQ(verify.body, R"({"currentFileIds":[]})");
        EXPECT_EQ(snapshot(outside.path()), before);
        EXPECT_TRUE(hasher.calls.empty()) << hasher.calls.front().path.toStdString();
    }
}

TEST_F(LinksTest, TheReceivedFolderItselfMayBeALink) {
    const QString real = outside.file("real received");
    QDir().mkpath(real);
    link(real, receipts());
    start();
    const QByteArray bytes = patternBytes(5000);
    openSession(sessionBody("s", "Bob", {fileEntry("f", "a.txt", bytes)}));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), bytes, 0).status, 200);
    EXPECT_EQ(testsupport::readFile(real + QStringLiteral("/Bob/a.txt")), bytes);
}

} // namespace
