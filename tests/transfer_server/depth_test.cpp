// How deep received files lie, and what a file that fails leaves of the
// folders it made: nothing is stored where the listing would not show it.
#include "server_fixture.h"

#include "app/home/arrived_files.h"
#include "app/transfer/received_files.h"

#include <QDir>

using namespace servertest;

namespace {

const qint64 modifiedMs = 1'600'000'000'123;

QString nested(int folders) { return QStringLiteral("d/").repeated(folders); }

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class DepthTest : public ServerTest {};

// The sender's folder "Bob" is the first level; a file in 255 folders is the
// deepest the listing shows.
TEST_F(DepthTest, AFileDeeperThanTheListingIsRefusedAtSessionOpenAndOneAtTheDeepestLevelIsListedAsItArrived) {
    start();
    const struct {
        int foldersUnderBob;
        const char *refusal; // empty when received
    } cases[] = {
        {254, ""},
        {255, "Could not store x.bin: it would lie 256 folders deep, and received files lie at most 255 folders deep."},
        {299, "Could not store x.bin: it would lie 300 folders deep, and received files lie at most 255 folders deep."},
    };
    const QByteArray bytes = "deep bytes";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.foldersUnderBob);
        QDir(receipts() + "/Bob").removeRecursively();
        client->post("/api/session/s/cancel");
        EventLog log;
        const QByteArray session =
            sessionBody("s", "Bob", {fileEntry("f", "x.bin", bytes, true, modifiedMs, nested(c.foldersUnderBob) + "x.bin")});
        if (*c.refusal) {
            const HttpAnswer answer = client->post("/api/session", session);
            EXPECT_EQ(answer.status, 422);
            EXPECT_EQ(answer.body, QByteArray(R"({"error":"cannot_store","message":")") + c.refusal + R"(","details":{}})");
            EXPECT_EQ(client->get("/api/session/s/status").status, 404);
            EXPECT_FALSE(QFileInfo::exists(receipts() + "/Bob")) << "no folder is made for it";
            EXPECT_TRUE(log.received.empty());
            continue;
        }
        openSession(session);
        const HttpAnswer answer = client->upload("/api/upload/s/f", bytes, 0);
        const QList<quaylet::LocalFile> listed = testsupport::run(quaylet::listLocalFiles(ctx));
        ASSERT_EQ(answer.status, 200);
        ASSERT_FALSE(log.received.empty());
        const std::optional<quaylet::LocalFile> arrived =
            quaylet::detail::arrivedFile(log.received.back(), receipts(), QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(arrived);
        ASSERT_EQ(listed.size(), 1) << "the listing shows what the arrival showed";
        EXPECT_EQ(listed[0].path, arrived->path);
        EXPECT_EQ(listed[0].relativePath, arrived->relativePath);
        EXPECT_EQ(listed[0].relativePath, "Bob/" + nested(c.foldersUnderBob) + "x.bin");
        EXPECT_EQ(listed[0].size, arrived->size);
        EXPECT_EQ(listed[0].modified, arrived->modified);
    }
}

// A file that fails takes away the folders its upload made while nothing
// went into them; a folder that was there before, or that holds bytes to
// resume from, stays.
TEST_F(DepthTest, AFailedFileLeavesNoEmptyFolderItMade) {
    start();
    const QByteArray bytes = patternBytes(40'000);
    // Folder names that fit the disk, together longer than a path may be.
    const QString longFolders = (QString(250, QLatin1Char('n')) + "/").repeated(20);
    const struct {
        const char *name;
        QString relativePath;
        QByteArray hashedBytes; // what the session's hash is of
        qint64 offset;
        int status;
    } cases[] = {
        {"bytes that fail their hash", "new/deeper/f.bin", "other bytes", 0, 409},
        {"an offset past what is held", "new/deeper/f.bin", bytes, 5, 409},
        {"a path longer than the system takes", longFolders + "f.bin", bytes, 0, 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(receipts() + "/Bob").removeRecursively();
        testsupport::writeFile(receipts() + "/Bob/keep.jpg", "was here");
        nlohmann::ordered_json file = fileEntry("f", "f.bin", c.hashedBytes, true, modifiedMs, c.relativePath);
        file["sizeBytes"] = bytes.size();
        openSession(sessionBody("s", "Bob", {file}));
        EXPECT_EQ(client->upload("/api/upload/s/f", bytes.mid(c.offset), c.offset).status, c.status);
        EXPECT_EQ(entriesOf(receipts() + "/Bob"), QStringList{"keep.jpg"});
    }

    // Cut after some bytes: its folders hold the part file to go on from.
    QDir(receipts() + "/Bob").removeRecursively();
    openSession(sessionBody("s", "Bob", {fileEntry("f", "f.bin", bytes, true, modifiedMs, QStringLiteral("new/f.bin"))}));
    cutUpload(port(), "/api/upload/s/f", bytes, 0, 10'000);
    EXPECT_EQ(entriesOf(receipts() + "/Bob/new"), QStringList{"f.bin.1600000000123.part"});
}

} // namespace
