// An ordinary send (every file with its hash) never replaces a different file
// of the same name: it keeps both. A sync run (no hashes) replaces its own
// older copy.
#include "server_fixture.h"

#include "app/transfer/received_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

class ReplaceTest : public ServerTest {
protected:
    QString bob(const QString &name) const { return receipts() + QStringLiteral("/Bob/") + name; }
    QStringList bobFiles() const {
        QStringList names = QDir(receipts() + QStringLiteral("/Bob")).entryList(QDir::Files);
        names.sort();
        return names;
    }
    QByteArray status(const char *session) { return client->get(QStringLiteral("/api/session/%1/status").arg(session)).body; }
    const QByteArray earlier = patternBytes(30'000, 1);
    const QByteArray later = patternBytes(30'000, 2); // same size, other content
};

TEST_F(ReplaceTest, SameNameOtherContentKeepsBothSameFileCompletesAtOnceSyncReplaces) {
    start();
    testsupport::writeFile(bob(QStringLiteral("IMG_0002.JPG")), earlier);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool ordinary;
        bool uploaded; // else complete when its session opens
        QStringList files;
        QByteArray atName; // what IMG_0002.JPG holds afterwards
    };
    const Case cases[] = {
        {"another photo of the same name", later, true, true, {"IMG_0002 (2).JPG", "IMG_0002.JPG"}, earlier},
        {"the earlier photo again", earlier, true, false, {"IMG_0002 (2).JPG", "IMG_0002.JPG"}, earlier},
        {"the later photo again", later, true, false, {"IMG_0002 (2).JPG", "IMG_0002.JPG"}, earlier},
        {"a sync run's newer version", later, false, true, {"IMG_0002 (2).JPG", "IMG_0002.JPG"}, later},
    };
    int session = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray id = "s" + QByteArray::number(++session);
        // A sync run replaces a copy only when its own version is newer than
        // the copy's last change.
        const qint64 modified = c.ordinary ? 1'600'000'000'000 : QDateTime::currentMSecsSinceEpoch() + 86'400'000;
        const QByteArray body = sessionBody(id.constData(), "Bob",
                                            {fileEntry("f", QStringLiteral("IMG_0002.JPG"), c.bytes, c.ordinary, modified)},
                                            !c.ordinary);
        openSession(body);
        EXPECT_EQ(status(id).contains("\"overallStatus\":\"completed\""), !c.uploaded);
        if (c.uploaded) {
            EXPECT_EQ(client->upload(QStringLiteral("/api/upload/%1/f").arg(id.constData()), c.bytes, 0).status, 200);
            // Opened again, the session finds the file where it went, whole.
            openSession(body);
            EXPECT_TRUE(status(id).contains("\"overallStatus\":\"completed\""));
        }
        EXPECT_EQ(bobFiles(), c.files);
        EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("IMG_0002.JPG"))), c.atName);
        EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("IMG_0002 (2).JPG"))), later);
    }
}

// A session that asks for the metadata shortcut is a sync run's, hashes or
// not: a copy of the same size and second is taken at once, and any other
// copy is replaced, never kept beside a numbered one.
TEST_F(ReplaceTest, SyncSessionWithHashesTakesTheShortcutFirstAndReplaces) {
    start();
    const QString target = bob(QStringLiteral("IMG_0002.JPG"));
    const qint64 modified = 1'600'000'000'000;
    const QString stalePart = target + QStringLiteral(".1600000000000.part");
    struct Case {
        const char *what;
        QByteArray onDisk; // the copy there, with the sender's modification second
        bool completedAtOpen;
    };
    const Case cases[] = {
        {"a copy of the same size and second, other bytes", earlier, true},
        {"a copy of another size", earlier.left(100), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(target, c.onDisk);
        quaylet::setFileModifiedMilliseconds(target, modified + 700);
        testsupport::writeFile(stalePart, later.left(500));
        const QByteArray body =
            sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("IMG_0002.JPG"), later, true, modified)}, true);
        openSession(body);
        if (c.completedAtOpen) {
            EXPECT_TRUE(status("s").contains(R"("overallStatus":"completed")"));
            EXPECT_TRUE(status("s").contains(R"("bytesReceived":30000)"));
        } else {
            EXPECT_TRUE(status("s").contains(R"("bytesReceived":500)")) << "the part file goes on";
            EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), later.mid(500), 500).status, 200);
        }
        EXPECT_FALSE(QFileInfo::exists(stalePart));
        EXPECT_EQ(bobFiles(), QStringList{"IMG_0002.JPG"});
        EXPECT_EQ(testsupport::readFile(target), c.completedAtOpen ? c.onDisk : later);
    }
}

TEST_F(ReplaceTest, NumberedCopyResumesAfterARestartAndAFileArrivingMeanwhileIsKept) {
    start();
    testsupport::writeFile(bob(QStringLiteral("a.jpg")), earlier);
    const QByteArray body = sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("a.jpg"), later)});
    openSession(body);
    cutUpload(port(), QStringLiteral("/api/upload/s/f"), later, 0, 10'000);
    testsupport::run(quaylet::TransferServer::restart());
    start();
    openSession(body);
    EXPECT_TRUE(status("s").contains("\"bytesReceived\":10000"));
    // Another file takes the name the session chose before the last byte.
    testsupport::writeFile(bob(QStringLiteral("a (2).jpg")), "arrived meanwhile");
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), later.mid(10'000), 10'000).status, 200);
    EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("a.jpg"))), earlier);
    EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("a (2).jpg"))), "arrived meanwhile");
    EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("a (3).jpg"))), later);
    openSession(body);
    EXPECT_TRUE(status("s").contains("\"overallStatus\":\"completed\""));
    EXPECT_EQ(bobFiles(), (QStringList{"a (2).jpg", "a (3).jpg", "a.jpg"}));
}

TEST_F(ReplaceTest, ANumberedCopyThatIsThisFileAlreadyEndsTheUploadWithoutAnotherCopy) {
    start();
    testsupport::writeFile(bob(QStringLiteral("a.jpg")), earlier);
    openSession(sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("a.jpg"), later)}));
    // Before the last byte, another file takes the chosen name and the same
    // photo arrives under the next one by another way.
    testsupport::writeFile(bob(QStringLiteral("a (2).jpg")), "arrived meanwhile");
    testsupport::writeFile(bob(QStringLiteral("a (3).jpg")), later);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), later, 0).status, 200);
    EXPECT_EQ(bobFiles(), (QStringList{"a (2).jpg", "a (3).jpg", "a.jpg"}));
    EXPECT_EQ(testsupport::readFile(bob(QStringLiteral("a (3).jpg"))), later);
}

TEST_F(ReplaceTest, WhenEveryNumberedNameIsTakenTheFileFailsAndNothingChanges) {
    start();
    testsupport::writeFile(bob(QStringLiteral("a.jpg")), earlier);
    for (int i = 2; i <= 20; ++i) testsupport::writeFile(bob(QStringLiteral("a (%1).jpg").arg(i)), earlier);
    openSession(sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("a.jpg"), later)}));
    const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s/f"), later, 0);
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, R"({"error":"cannot_store","message":"Every name for a.jpg is taken.","details":{}})");
    EXPECT_EQ(bobFiles().size(), 20);
    for (const QString &name : bobFiles()) EXPECT_EQ(testsupport::readFile(bob(name)), earlier) << name.toStdString();
}

} // namespace
