// What a newly opened session finds on disk, and the current-file test of sync.
#include "server_fixture.h"

#include "app/transfer/received_files_tree.h"
#include "platform/file_hash.h"
#include "platform/file_sync.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

using namespace servertest;
using quaylet::detail::ReceivedFile;
using nlohmann::ordered_json;

namespace {

// Sets only the modification time of `path` to epoch milliseconds, split into seconds and
// nanoseconds: 1'500'000'000'900 gives tv_sec 1'500'000'000 and tv_nsec 900'000'000. Flags 0
// follows a symlink, and AT_FDCWD resolves a relative path against the working directory. The
// ASSERT returns from this helper only.
void setModified(const QString &path, qint64 milliseconds) {
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT keeps the access time as it is; tv_sec is ignored then.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = milliseconds / 1000;
    times[1].tv_nsec = (milliseconds % 1000) * 1'000'000;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The whole second of the file's status change (ctime). Any write or utimensat moves it to the
// current time, and nothing here can set it back, so the cases are built around whatever it reads.
// A failed stat leaves 0 and fails the test without stopping it.
qint64 changeSecond(const QString &path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_ctim.tv_sec;
}

// The modification time in epoch milliseconds, read through Qt.
qint64 modifiedMs(const QString &path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }

// The test's cases show the rule: the sizes must be equal, and a sender's time within the same
// whole second as the file's modification time is current. A sender's time in another second is
// current only while it lies in a second before the file's status change. A file's status change
// falls after any modification time that came with the file.
TEST(MatchesSyncFileMetadata, ComparesSizeAndWholeSecondsThenTheStatusChange) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.jpg"));
    testsupport::writeFile(path, "12345");
    // The file was just written, so its status change lies at the current time, seconds past any
    // second near t.
    const qint64 t = 1'500'000'000'000; // a whole second, long before the file's status change
    setModified(path, t + 900);
    // Read after setModified, because setModified itself moves the status change.
    const qint64 changed = changeSecond(path) * 1000;

    // senderMs and size are what the sender reports; current is the answer expected.
    struct Case {
        const char *what;
        QString path;
        qint64 senderMs;
        qint64 size;
        bool current;
    };
    // For example, t + 400 and the file's t + 900 are both second 1'500'000'000 and match. changed
    // + 999 lies in the status change's own second and does not.
    const Case cases[] = {
        {"same second, fractions differ", path, t + 400, 5, true},
        {"same second, exact", path, t + 900, 5, true},
        {"other size", path, t + 900, 6, false},
        {"missing file", dir.file(QStringLiteral("none.jpg")), t + 900, 5, false},
        {"a folder", dir.path(), t + 900, 5, false},
        {"other second, status changed later", path, t + 1000, 5, true},
        {"other second, status change in the sender's second", path, changed + 999, 5, false},
        {"other second, sender after the status change", path, changed + 5000, 5, false},
        {"just before the status change", path, changed - 1, 5, true},
    };
    // Each case is judged on its own: nothing between them changes the file.
    for (const Case &c : cases)
        EXPECT_EQ(quaylet::matchesSyncFileMetadata(c.path, c.senderMs, c.size), c.current) << c.what;
}

// Runs restoreProgress against what a test puts on disk. A part file's name carries the record's
// modification milliseconds after the target's name.
class RestoreProgressTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // These initializers use `dir`, so `dir` has to stay declared above them.
    QString target = dir.file(QStringLiteral("Bob/a.bin"));
    QString part = dir.file(QStringLiteral("Bob/a.bin.1600000000000.part"));
    QByteArray bytes = patternBytes(2000);

    // Builds a record of bytes.size() (2000) bytes for Bob/a.bin and runs restoreProgress to its
    // end. It uses the disk's flush and the worker hasher. The record is returned for its
    // completed and bytesReceived. The default modification time is the one in the name of `part`.
    std::shared_ptr<ReceivedFile> restore(std::optional<QByteArray> hash, bool verifyByMetadata = false,
                                          std::optional<qint64> modified = 1'600'000'000'000) {
        auto file = std::make_shared<ReceivedFile>();
        file->fileId = QStringLiteral("f");
        file->fileName = QStringLiteral("a.bin");
        file->relativePath = QStringLiteral("Bob/a.bin");
        if (hash) file->sha256 = QString::fromLatin1(*hash);
        file->modifiedMilliseconds = modified;
        file->verifyByMetadata = verifyByMetadata;
        file->sizeBytes = bytes.size();
        // Rooted at `dir`, so the record's relative path resolves to `target` and `part`.
        quaylet::ReceivedTree tree(dir.path());
        testsupport::run(quaylet::detail::restoreProgress(file, &tree, &platform::diskFileSync(),
                                                          &platform::workerFileHasher()));
        return file;
    }
};

TEST_F(RestoreProgressTest, NothingOnDiskStartsAtZero) {
    // With neither a target nor a part file, progress starts at 0.
    const auto file = restore(sha256Hex(bytes));
    EXPECT_EQ(file->bytesReceived, 0);
    EXPECT_FALSE(file->completed);
}

// A target that is already there is accepted when the record's hash matches its content, or when
// the metadata check is on and size and time match. It is never removed either way.
TEST_F(RestoreProgressTest, ExistingTargetIsKeptOnlyWhenItsHashOrMetadataProvesIt) {
    struct Case {
        const char *what;
        QByteArray onDisk;
        std::optional<QByteArray> hash;
        bool verifyByMetadata;
        bool completed;
    };
    const Case cases[] = {
        {"same hash", bytes, sha256Hex(bytes), false, true},
        {"other hash", bytes, sha256Hex("other"), false, false},
        {"same hash, other length", bytes.left(10), sha256Hex(bytes.left(10)), false, false},
        {"no hash, no metadata check", bytes, std::nullopt, false, false},
        {"no hash, metadata matches", bytes, std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        testsupport::writeFile(target, c.onDisk);
        // Gives the target the record's own modification time, so only size decides the metadata
        // case.
        setModified(target, 1'600'000'000'000);
        const auto file = restore(c.hash, c.verifyByMetadata);
        EXPECT_EQ(file->completed, c.completed) << c.what;
        EXPECT_EQ(file->bytesReceived, c.completed ? bytes.size() : 0) << c.what;
        EXPECT_EQ(testsupport::readFile(target), c.onDisk) << c.what; // never deleted here
    }
}

// All 2000 bytes with the right hash are moved to the target, and the target gets the record's
// modification time.
TEST_F(RestoreProgressTest, WholePartFileIsCompletedAtOnce) {
    testsupport::writeFile(part, bytes);
    const auto file = restore(sha256Hex(bytes));
    EXPECT_TRUE(file->completed);
    EXPECT_EQ(file->bytesReceived, bytes.size());
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(testsupport::readFile(target), bytes);
    EXPECT_EQ(modifiedMs(target), 1'600'000'000'000);
}

// A sync run's newer version takes the place of the older copy; a file that
// carries its hash leaves a different file where it is and keeps its bytes
// (its session opens it under another name).
TEST_F(RestoreProgressTest, WholePartFileReplacesADifferentTargetOnlyWithoutAHash) {
    // Without a hash the part file takes the older copy's place. With a hash, the part file and
    // the older copy both stay and nothing is completed.
    for (const bool hashed : {false, true}) {
        testsupport::writeFile(part, bytes);
        testsupport::writeFile(target, "an older copy");
        const auto file = restore(hashed ? std::optional(sha256Hex(bytes)) : std::nullopt);
        EXPECT_EQ(file->completed, !hashed) << hashed;
        EXPECT_EQ(QFileInfo::exists(part), hashed) << hashed;
        EXPECT_EQ(testsupport::readFile(target), hashed ? QByteArray("an older copy") : bytes) << hashed;
    }
}

// A whole part file with a hash that does not match is removed, and the file starts again at 0.
TEST_F(RestoreProgressTest, WholePartFileWithAnotherHashIsDeleted) {
    testsupport::writeFile(part, bytes);
    const auto file = restore(sha256Hex("other"));
    EXPECT_FALSE(file->completed);
    EXPECT_EQ(file->bytesReceived, 0);
    EXPECT_FALSE(QFileInfo::exists(part));
}

// 700 of 2000 bytes are continued from 700, though the target already holds the whole file with
// the matching hash.
TEST_F(RestoreProgressTest, ShortPartFileIsContinuedWithoutLookingAtTheTarget) {
    testsupport::writeFile(part, bytes.left(700));
    testsupport::writeFile(target, bytes);
    const auto file = restore(sha256Hex(bytes));
    EXPECT_FALSE(file->completed);
    EXPECT_EQ(file->bytesReceived, 700);
}

// 2004 bytes where 2000 are expected cannot be continued, so the part file is removed.
TEST_F(RestoreProgressTest, OverlongPartFileIsDeleted) {
    testsupport::writeFile(part, bytes + "more");
    const auto file = restore(sha256Hex(bytes));
    EXPECT_FALSE(file->completed);
    EXPECT_EQ(file->bytesReceived, 0);
    EXPECT_FALSE(QFileInfo::exists(part));
}

TEST_F(RestoreProgressTest, MetadataShortcutAcceptsTheTargetUnreadAndDeletesAStalePart) {
    // Same size and modification second but other content: with the shortcut
    // the content is not read, so the hash does not matter.
    testsupport::writeFile(target, patternBytes(2000, 7));
    // Second 1'600'000'000, the same as the record's 1'600'000'000'000, so the metadata matches.
    setModified(target, 1'600'000'000'999);
    testsupport::writeFile(part, bytes.left(100));
    // The record carries a hash as well, yet the metadata check decides without reading the
    // target.
    const auto file = restore(sha256Hex(bytes), true, 1'600'000'000'000);
    EXPECT_TRUE(file->completed);
    EXPECT_EQ(file->bytesReceived, 2000);
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(testsupport::readFile(target), patternBytes(2000, 7));
}

// Without a modification time the metadata check is not made, and the part file is named without
// one.
TEST_F(RestoreProgressTest, MetadataShortcutNeedsATime) {
    testsupport::writeFile(target, bytes);
    const QString untimedPart = target + QStringLiteral(".part");
    // Only updates the fixture field; restore does not read it.
    part = untimedPart;
    testsupport::writeFile(untimedPart, bytes.left(100));
    const auto file = restore(std::nullopt, true, std::nullopt);
    EXPECT_FALSE(file->completed);
    // The part file without a time is the one continued, from its 100 bytes.
    EXPECT_EQ(file->bytesReceived, 100);
    EXPECT_TRUE(QFileInfo::exists(untimedPart));
}

class SyncVerifyTest : public ServerTest {};

// Of the six entries, "b" matches by second, and "untimed" has no time. "a" finds Trip/a.jpg in
// the folder despite its "../" and backslash, and a size of 4.7 matches 4 bytes. "wrong-size" and
// "missing" fail. The second "b" adds nothing to the answer.
TEST_F(SyncVerifyTest, AnswersTheCurrentFilesInRequestOrder) {
    start();
    const qint64 t = 1'500'000'000'000;
    const QString root = receipts();
    testsupport::writeFile(root + QStringLiteral("/Bob's Mac/Trip/a.jpg"), "aaaa");
    // The files lie in second 1'500'000'000, which the senders' times fall into.
    setModified(root + QStringLiteral("/Bob's Mac/Trip/a.jpg"), t + 100);
    testsupport::writeFile(root + QStringLiteral("/Bob's Mac/b.jpg"), "bb");
    setModified(root + QStringLiteral("/Bob's Mac/b.jpg"), t + 100);

    const QByteArray body = R"({"folderName":"Bob's Mac","files":[
        {"fileId":"b","fileName":"b.jpg","sizeBytes":2,"modifiedMilliseconds":1500000000999},
        {"fileId":"untimed","fileName":"b.jpg","sizeBytes":2},
        {"fileId":"a","fileName":"x.jpg","relativePath":"../Trip\\a.jpg","sizeBytes":4.7,"modifiedMilliseconds":1500000000000},
        {"fileId":"wrong-size","fileName":"b.jpg","sizeBytes":3,"modifiedMilliseconds":1500000000100},
        {"fileId":"missing","fileName":"c.jpg","sizeBytes":2,"modifiedMilliseconds":1500000000100},
        {"fileId":"b","fileName":"b.jpg","sizeBytes":2,"modifiedMilliseconds":1500000000100}]})";
    HttpAnswer answer = client->post(QStringLiteral("/api/sync/verify"), body);
    EXPECT_EQ(answer.status, 200);
    // Ids come in the order the request gave them, and each id only once.
    EXPECT_EQ(answer.body, R"({"currentFileIds":["b","a"]})");

    // No folder name and a null file list give an empty list, not an error.
    answer = client->post(QStringLiteral("/api/sync/verify"), R"({"files":null})");
    EXPECT_EQ(answer.body, R"({"currentFileIds":[]})");
}

// "?" and "*" both map to "_". The second name to land on x_.txt got " (2)", so each is checked
// where its session put it.
TEST_F(SyncVerifyTest, NamesThatShareATargetAreLookedForWhereTheirSessionPutThem) {
    start();
    const qint64 t = 1'500'000'000'000;
    // Where a session of x?.txt then x*.txt put them.
    testsupport::writeFile(receipts() + QStringLiteral("/Bob/x_.txt"), "1");
    setModified(receipts() + QStringLiteral("/Bob/x_.txt"), t);
    testsupport::writeFile(receipts() + QStringLiteral("/Bob/x_ (2).txt"), "22");
    setModified(receipts() + QStringLiteral("/Bob/x_ (2).txt"), t);
    const HttpAnswer answer = client->post(QStringLiteral("/api/sync/verify"), R"({"folderName":"Bob","files":[
        {"fileId":"q","fileName":"x?.txt","sizeBytes":1,"modifiedMilliseconds":1500000000000},
        {"fileId":"s","fileName":"x*.txt","sizeBytes":2,"modifiedMilliseconds":1500000000000}]})");
    EXPECT_EQ(answer.body, R"({"currentFileIds":["q","s"]})");
}

// The target has 4 bytes and time 1'500'000'000'000, and a 2-byte part file is named for the
// sender's 1'500'000'000'500. Both are in the same second. With the check on, the file is
// completed at 4 bytes; otherwise the part file is continued from 2.
TEST_F(SyncVerifyTest, SessionWithTheMetadataShortcutReportsMatchingFilesCompleted) {
    start();
    const QString target = receipts() + QStringLiteral("/Bob/a.jpg");
    testsupport::writeFile(target, "aaaa");
    setModified(target, 1'500'000'000'000);
    testsupport::writeFile(target + QStringLiteral(".1500000000500.part"), "aa");
    // Only the JSON value true turns the shortcut on.
    for (const char *flag : {"\"true\"", "1", "true"}) {
        // The flag's text is spliced in unparsed: a JSON string, a number, then the literal true.
        const QByteArray body = QByteArray(R"({"sessionId":"s","folderName":"Bob","verifyByMetadata":)") + flag +
                                R"(,"files":[{"fileId":"a","fileName":"a.jpg","sizeBytes":4,"modifiedMilliseconds":1500000000500}]})";
        // Each run opens session "s" again under the same id.
        openSession(body);
        // The literal true comes last, so the runs before it still find the part file.
        const bool on = QByteArray(flag) == "true";
        EXPECT_EQ(client->get(QStringLiteral("/api/session/s/status")).body,
                  QByteArray(R"({"sessionId":"s","overallStatus":")") + (on ? "completed" : "in_progress") +
                      R"(","files":[{"fileId":"a","status":")" + (on ? "completed" : "in_progress") +
                      R"(","bytesReceived":)" + (on ? "4" : "2") + R"(,"sizeBytes":4,"errorMessage":""}]})")
            << flag;
    }
    // Only the last run, with the metadata check on, removes the part file.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".1500000000500.part")));
}

} // namespace
