// A file answered complete survives a power cut: its bytes are flushed before
// the rename, its folder after it, and both before the answer; a failed flush
// is a failed upload. Empty files, which no sender uploads, are received when
// their session opens.
#include "server_fixture.h"

#include "platform/file_sync.h"

#include <QDir>
#include <QFileInfo>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

// Records every flush as "file <path>" or "folder <path>" (relative to the
// received folder), with whether the target existed at that moment; a flush
// of the path given in failAt throws.
class RecordingSync : public platform::FileSync {
public:
    QString root;
    QString target;
    QString failAt;
    QStringList log;

    QCoro::Task<void> syncFile(QString path) override { co_return record(QStringLiteral("file"), path); }
    QCoro::Task<void> syncFolder(QString path) override { co_return record(QStringLiteral("folder"), path); }

private:
    void record(const QString &kind, const QString &path) {
        const QString relative = QDir(root).relativeFilePath(path);
        log.append(kind + QLatin1Char(' ') + relative + (QFileInfo::exists(target) ? QStringLiteral(" +target") : QString()));
        if (relative == failAt) throw platform::FileSystemError(QStringLiteral("Input/output error"), path);
    }
};

class DurabilityTest : public ServerTest {
protected:
    DurabilityTest() {
        ctx.fileSync = &sync;
        sync.root = receipts();
        sync.target = receipts() + QStringLiteral("/Bob/report.bin");
    }

    void openReport(const QByteArray &bytes) {
        const ordered_json file = {{"fileId", "f1"}, {"fileName", "report.bin"}, {"sizeBytes", bytes.size()},
                                   {"sha256", sha256Hex(bytes).toStdString()}, {"modifiedMilliseconds", 1'600'000'000'000}};
        openSession(QByteArray::fromStdString(ordered_json{{"sessionId", "s1"}, {"folderName", "Bob"}, {"files", {file}}}.dump()));
    }

    RecordingSync sync;
    const QString part = QStringLiteral("Bob/report.bin.1600000000000.part");
};

TEST_F(DurabilityTest, UploadIsFlushedBeforeItsRenameAndItsFolderBeforeTheAnswer) {
    struct Case {
        const char *what;
        QString failAt;
        int status;
        bool targetAfter;
        QStringList log;
    };
    const QStringList all{QStringLiteral("folder ."), QStringLiteral("file ") + part,
                          QStringLiteral("folder Bob +target")};
    const Case cases[] = {
        {"every flush works", QString(), 200, true, all},
        {"the file's flush fails", part, 500, false, all.mid(0, 2)},
        {"the folder's flush fails", QStringLiteral("Bob"), 500, true, all},
    };
    start();
    const QByteArray bytes = patternBytes(100'000);
    for (const Case &c : cases) {
        QDir(receipts() + QStringLiteral("/Bob")).removeRecursively();
        sync.failAt = c.failAt;
        openReport(bytes);
        sync.log.clear();
        const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(sync.log, c.log) << c.what;
        EXPECT_EQ(QFileInfo::exists(sync.target), c.targetAfter) << c.what;
        // Whatever failed, the next session finds the bytes again.
        sync.failAt.clear();
        openReport(bytes);
        EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).body.contains("\"overallStatus\":\"completed\""), true)
            << c.what;
        EXPECT_EQ(testsupport::readFile(sync.target), bytes) << c.what;
    }
}

TEST_F(DurabilityTest, PartFileCompletedWhenItsSessionOpensIsFlushedTheSameWay) {
    start();
    const QByteArray bytes = patternBytes(5000);
    testsupport::writeFile(receipts() + QLatin1Char('/') + part, bytes);
    sync.log.clear();
    openReport(bytes);
    EXPECT_EQ(sync.log, (QStringList{QStringLiteral("file ") + part, QStringLiteral("folder Bob +target")}));
}

TEST_F(DurabilityTest, EmptyFileIsReceivedWhenItsSessionOpens) {
    struct Case {
        const char *what;
        std::optional<std::string> sha256;
        bool received;
        size_t events; // over two openings of the session
    };
    // Without a hash nothing proves the target whole, so the second opening
    // receives it again, as it would receive any other file again.
    const Case cases[] = {
        {"no hash", std::nullopt, true, 2},
        {"the empty file's hash", sha256Hex({}).toStdString(), true, 1},
        {"another hash", sha256Hex("x").toStdString(), false, 0},
    };
    start();
    const QString target = receipts() + QStringLiteral("/Bob/sub/empty.txt");
    for (const Case &c : cases) {
        QDir(receipts() + QStringLiteral("/Bob")).removeRecursively();
        ordered_json file = {{"fileId", "e"}, {"fileName", "empty.txt"}, {"sizeBytes", 0},
                             {"relativePath", "sub/empty.txt"}, {"modifiedMilliseconds", 1'600'000'000'000}};
        if (c.sha256) file["sha256"] = *c.sha256;
        const QByteArray body =
            QByteArray::fromStdString(ordered_json{{"sessionId", "s2"}, {"folderName", "Bob"}, {"files", {file}}}.dump());
        EventLog log;
        openSession(body);
        const QByteArray status = client->get(QStringLiteral("/api/session/s2/status")).body;
        // Reported as received like any upload.
        openSession(body);
        client->get(QStringLiteral("/api/session/s2/status"));
        ASSERT_EQ(log.received.size(), c.events) << c.what;
        for (const auto &event : log.received) EXPECT_TRUE(event.completed && event.totalBytes == 0) << c.what;
        EXPECT_EQ(status.contains("\"status\":\"completed\""), c.received) << c.what;
        EXPECT_EQ(QFileInfo(target).isFile(), c.received) << c.what;
        if (c.received) {
            EXPECT_EQ(QFileInfo(target).lastModified().toMSecsSinceEpoch(), 1'600'000'000'000) << c.what;
        }
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), c.received ? QStringList{QStringLiteral("empty.txt")} : QStringList())
            << c.what << ": no part file is left";
    }
}

} // namespace
