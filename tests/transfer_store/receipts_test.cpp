// Completing, listing, carrying and deleting received files, on real files.
#include "app/transfer/receipt_carry.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_files_tree.h"
#include "app/transfer/upload_sessions.h"
#include "platform/file_sync.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "tests/transfer_store/store_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <unistd.h>

using namespace quaylet;
using storetest::exists;
using storetest::modifiedMsOf;
using storetest::writeFileAt;
using testsupport::readFile;
using testsupport::run;
using testsupport::writeFile;

namespace {

// Fixture over the shared store fixture. root() is the default receiving folder, and at() joins a
// path relative to it.
class Receipts : public storetest::StoreFixture {
protected:
    QString root() const { return defaultRoot(); }
    QString at(const QString &relative) const { return root() + "/" + relative; }
    // Completes the part file of the file received at `relativePath`.
    bool complete(const QString &relativePath, std::optional<QString> sha256, std::optional<qint64> modified,
                  qint64 size) {
        // Builds the received-file record that completion checks against: relative path, optional
        // hash, optional time and declared size.
        auto file = std::make_shared<detail::ReceivedFile>();
        file->relativePath = relativePath;
        file->sha256 = std::move(sha256);
        file->modifiedMilliseconds = modified;
        file->sizeBytes = size;
        ReceivedTree tree(root());
        // Runs completion over a tree rooted at root(), using the real disk sync and the worker
        // hasher. The boolean it returns says whether the part file became the target.
        return run(detail::saveCompletedReceipt(file, &tree, &platform::diskFileSync(), &platform::workerFileHasher()));
    }
};

// The hashing test checks that this equals sha256Hex("abc"), the content most of these tests
// write.
const QString kAbcSha256 = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

// Keeps the listing's order, so comparing the result also checks the newest-first sorting.
QStringList relativePaths(const QList<LocalFile> &files) {
    QStringList out;
    for (const auto &f : files) out << f.relativePath;
    return out;
}

// Takes in hidden and system entries and sorts them case-sensitively. For example, ".hidden" comes
// before "Bob" because '.' sorts below 'B', and "Bob" before "Bob (2)" as its prefix.
QStringList entriesOf(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// The part file's path depends on both the target and the modified time, so completion finds it
// from the record alone. It renames the part onto the target and sets the file time.
TEST_F(Receipts, CompletedPartFileTakesItsTargetWithItsTime) {
    const QString target = at("Bob/sub/a.txt");
    const QString part = partFilePath(target, 1'600'000'000'123);
    writeFile(part, "abc");
    EXPECT_TRUE(complete("Bob/sub/a.txt", kAbcSha256, 1'600'000'000'123, 3));
    EXPECT_FALSE(exists(part));
    EXPECT_EQ(readFile(target), "abc");
    EXPECT_EQ(modifiedMsOf(target), 1'600'000'000'123);

    const QString second = at("Carol/new/b.txt");
    writeFile(partFilePath(second, -1'500), "abc");
    EXPECT_TRUE(complete("Carol/new/b.txt", std::nullopt, -1'500, 3));
    EXPECT_EQ(modifiedMsOf(second), -1'500) << "times before 1970 are kept";
}

// A sync run's newer version replaces the copy it sent before; a file that
// carries its hash never replaces a different one.
TEST_F(Receipts, OnlyAFileWithoutAHashReplacesItsTarget) {
    const QString target = at("Bob/a.txt");
    const QString part = partFilePath(target, 5'000);
    writeFile(target, "older content");
    writeFile(part, "abc");
    // With a hash present, an existing target is never overwritten: completion answers false, and
    // both the target and the part keep their content.
    EXPECT_FALSE(complete("Bob/a.txt", kAbcSha256, 5'000, 3));
    EXPECT_EQ(readFile(target), "older content");
    EXPECT_EQ(readFile(part), "abc");

    // The same part without a hash replaces the target and is gone afterwards.
    EXPECT_TRUE(complete("Bob/a.txt", std::nullopt, 5'000, 3));
    EXPECT_EQ(readFile(target), "abc");
    EXPECT_FALSE(exists(part));
}

// Across the cases, a size mismatch leaves the part untouched while a hash mismatch removes it. No
// case creates the target, and an uppercased hex hash counts as a mismatch.
TEST_F(Receipts, SizeOrHashMismatchAnswersFalse) {
    const QString target = at("Bob/a.txt");
    const QString part = partFilePath(target, 5'000);
    const struct {
        const char *label;
        std::optional<QString> sha256;
        qint64 size;
        bool partKept;
    } cases[] = {
        {"shorter than declared", kAbcSha256, 4, true},
        {"longer than declared", kAbcSha256, 2, true},
        {"wrong hash", QString(64, QLatin1Char('0')), 3, false},
        {"hash compared case-sensitively", kAbcSha256.toUpper(), 3, false},
    };
    for (const auto &c : cases) {
        // Each case rewrites the part with a known time, so the "nothing changed" check can spot
        // any touch from the previous case.
        writeFileAt(part, "abc", 1'000'000);
        EXPECT_FALSE(complete("Bob/a.txt", c.sha256, 5'000, c.size)) << c.label;
        EXPECT_EQ(exists(part), c.partKept) << c.label;
        if (c.partKept) {
            EXPECT_EQ(modifiedMsOf(part), 1'000'000) << c.label << ": nothing changed";
        }
        EXPECT_FALSE(exists(target)) << c.label;
    }
    // A record whose part file does not exist answers false rather than throwing.
    EXPECT_FALSE(complete("missing", std::nullopt, std::nullopt, 0)) << "a missing part file is never reported as completed";
}

// For each time the call either stores it exactly or throws FileSystemError naming the path and
// the number. The -1 case checks that one millisecond before the epoch is not rounded.
TEST_F(Receipts, ModificationTimeIsStoredExactlyOrFailsNeverClamped) {
    writeFile(at("t"), "x");
    // Year 100000 and the year 1000 lie beyond what many file systems hold;
    // whichever this one is, the time is either kept or the call fails.
    for (const qint64 ms : {qint64(3'093'527'980'800'000), qint64(-30'610'224'000'000), qint64(-1)}) {
        try {
            setFileModifiedMilliseconds(at("t"), ms);
            EXPECT_EQ(modifiedMsOf(at("t")), ms);
        } catch (const platform::FileSystemError &e) {
            EXPECT_EQ(e.path(), at("t"));
            EXPECT_TRUE(e.message().contains(QString::number(ms))) << e.what();
        }
    }
}

// Setting the time of a missing file fails, and the error carries that file's path.
TEST_F(Receipts, ModificationTimeOfAMissingFileFailsWithItsPath) {
    try {
        setFileModifiedMilliseconds(at("nowhere"), 5);
        FAIL();
    } catch (const platform::FileSystemError &e) {
        EXPECT_EQ(e.path(), at("nowhere"));
    }
}

// The large file is 3 MiB plus 17 bytes of a varying pattern, so hashing has to read it in several
// pieces and end on an uneven remainder. The result is checked against hashing the same bytes in
// memory.
TEST_F(Receipts, FileHashStreamsAcrossBlocksAndFailsOnUnreadablePaths) {
    writeFile(at("abc"), "abc");
    writeFile(at("empty"), "");
    QByteArray large(3 * (1 << 20) + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 131) >> 3);
    writeFile(at("large"), large);

    EXPECT_EQ(run(transferFileSha256(at("abc"))), kAbcSha256);
    EXPECT_EQ(run(platform::sha256OfFile(at("empty"))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(run(platform::sha256OfFile(at("large"))), platform::sha256Hex(large));
    EXPECT_EQ(platform::sha256Hex("abc"), kAbcSha256);

    // A missing file and a folder both fail with FileSystemError carrying the path that was given.
    for (const QString &bad : {at("missing"), root()}) {
        try {
            run(platform::sha256OfFile(bad));
            FAIL() << bad.toStdString();
        } catch (const platform::FileSystemError &e) {
            EXPECT_EQ(e.path(), bad);
        }
    }
}

// The 9,000,000 ms entries would lead the list if kept, so their absence shows the skipping. The
// remaining order by time is 4M, 3M, 2M, 1M.
TEST_F(Receipts, ListingSkipsHiddenPartAndSharedImportFilesNewestFirst) {
    writeFileAt(at(".DS_Store"), "x", 9'000'000);
    writeFileAt(at("x.jpg.part"), "x", 9'000'000);
    writeFileAt(at("x.jpg.17.part"), "x", 9'000'000);
    writeFileAt(at("Quaylet Shared Imports/y.jpg"), "x", 9'000'000);
    writeFileAt(at("Bob/.hidden/z.jpg"), "zz", 3'000'000);
    writeFileAt(at("Bob/Quaylet Shared Imports/w.jpg"), "w", 2'000'000); // only the top level is skipped
    writeFileAt(at("top.txt"), "12345", 4'000'000);
    writeFileAt(at("Carol/a/b/deep.bin"), "", 1'000'000);
    // Neither the link to a file nor the link to a folder shows up in the listing.
    ASSERT_EQ(::symlink(QFile::encodeName(at("top.txt")).constData(), QFile::encodeName(at("link.txt")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(temp.path()).constData(), QFile::encodeName(at("linked-folder")).constData()), 0);

    const QList<LocalFile> files = run(listLocalFiles(ctx));
    EXPECT_EQ(relativePaths(files),
              (QStringList{"top.txt", "Bob/.hidden/z.jpg", "Bob/Quaylet Shared Imports/w.jpg", "Carol/a/b/deep.bin"}));
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files[1].name, "z.jpg");
    EXPECT_EQ(files[1].path, at("Bob/.hidden/z.jpg"));
    EXPECT_EQ(files[1].size, 2);
    EXPECT_EQ(files[1].modified.toMSecsSinceEpoch(), 3'000'000);
    EXPECT_EQ(files[0].size, 5);
}

// nested(n) repeats "d/" n times, for example nested(2) is "d/d/". A file under 255 folders is
// listed and one under 256 is not.
TEST_F(Receipts, ListingStopsAtAFolderDepthNoRealTreeReaches) {
    const auto nested = [](int folders) { return QStringLiteral("d/").repeated(folders); };
    writeFileAt(at(nested(255) + "deepest.bin"), "x", 2'000'000);
    writeFileAt(at(nested(256) + "too-deep.bin"), "x", 1'000'000);
    const QList<LocalFile> files = run(listLocalFiles(ctx));
    EXPECT_EQ(relativePaths(files), QStringList{nested(255) + "deepest.bin"});
}

// A receiving folder that does not exist lists as empty. An unreadable folder fails the whole
// listing instead of dropping silently out of it.
TEST_F(Receipts, ListingOfAMissingRootIsEmptyAndAnUnreadableFolderFailsIt) {
    EXPECT_TRUE(run(listLocalFiles(ctx)).isEmpty());
    // Permissions do not stop the superuser, so the failure cannot be produced when running as
    // root.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    writeFile(at("Bob/locked/a.jpg"), "x");
    ::chmod(QFile::encodeName(at("Bob/locked")).constData(), 0);
    // Access is given back afterwards so the temporary folder can still be deleted.
    EXPECT_THROW(run(listLocalFiles(ctx)), platform::FileSystemError);
    ::chmod(QFile::encodeName(at("Bob/locked")).constData(), 0700);
}

// The " (n)" suffix goes before the last dot, as in "photo.tar.gz" becoming "photo.tar (2).gz". A
// name starting with its only dot takes the suffix at the end, and a trailing dot stays last.
TEST_F(Receipts, FreeNameSkipsTakenNamesUpToTwenty) {
    const QString folder = temp.file("names");
    QDir().mkpath(folder);
    const struct {
        QString name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"a.jpg", {}, "a.jpg"},
        {"a.jpg", {"a.jpg", "a (2).jpg"}, "a (3).jpg"},
        {"photo.tar.gz", {"photo.tar.gz"}, "photo.tar (2).gz"},
        {".profile", {".profile"}, ".profile (2)"},
        {"Notes", {"Notes"}, "Notes (2)"},
        {"x.", {"x."}, "x (2)."},
    };
    for (const auto &c : cases) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString &t : c.taken) writeFile(folder + "/" + t, "");
        EXPECT_EQ(freeNameIn(folder, c.name), c.expected) << c.name.toStdString();
    }

    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeFile(folder + "/a.jpg", "");
    // Together with a.jpg and the link below, this takes all twenty names, "a.jpg" and "a (2).jpg"
    // through "a (20).jpg". The call then throws with the folder as the error's path.
    for (int i = 2; i <= 19; ++i) writeFile(folder + QStringLiteral("/a (%1).jpg").arg(i), "");
    // A dangling link still takes its name.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(folder + "/a (20).jpg").constData()), 0);
    try {
        freeNameIn(folder, "a.jpg");
        FAIL() << "all twenty names are taken";
    } catch (const platform::FileSystemError &e) {
        EXPECT_EQ(e.message(), "Every name for a.jpg is taken.");
        EXPECT_EQ(e.path(), folder);
    }
}

// Clashing names get free names rather than being merged or overwritten. Hidden files and part
// files move too, and the old folder is removed once it is empty.
TEST_F(Receipts, CarryMovesEveryEntryUnderAFreeNameAndRemovesTheOldFolder) {
    const QString from = temp.file("old");
    const QString to = temp.file("new/root");
    writeFile(from + "/Bob/a.jpg", "bob-old");
    writeFile(from + "/x", "incoming");
    writeFile(from + "/.hidden", "h");
    writeFile(from + "/p.jpg.5.part", "part");
    writeFile(to + "/Bob/b.jpg", "bob-new");
    writeFile(to + "/x", "present");

    run(carryReceipts(from, to));
    EXPECT_FALSE(exists(from));
    EXPECT_EQ(entriesOf(to), (QStringList{".hidden", "Bob", "Bob (2)", "p.jpg.5.part", "x", "x (2)"}));
    EXPECT_EQ(readFile(to + "/x"), "present");
    EXPECT_EQ(readFile(to + "/x (2)"), "incoming");
    EXPECT_EQ(readFile(to + "/Bob (2)/a.jpg"), "bob-old") << "folders are not merged";
    EXPECT_EQ(readFile(to + "/Bob/b.jpg"), "bob-new");
}

TEST_F(Receipts, CarryLeavesWhatCannotMoveAndIgnoresSameOrMissingFolders) {
    const QString from = temp.file("old");
    const QString to = temp.file("new");
    writeFile(from + "/x", "stays");
    writeFile(from + "/y", "moves");
    writeFile(to + "/x", "");
    for (int i = 2; i <= 20; ++i) writeFile(to + QStringLiteral("/x (%1)").arg(i), "");

    // "x" and "x (2)" through "x (20)" are all taken in the new folder, so "x" cannot move. left
    // counts that entry, and the old folder stays, holding only it.
    EXPECT_EQ(run(carryReceipts(from, to)).left, 1);
    EXPECT_EQ(entriesOf(from), QStringList{"x"});
    EXPECT_EQ(readFile(to + "/y"), "moves");

    // The same folder, by its name or through a link, is left as it is.
    ASSERT_EQ(::symlink(QFile::encodeName(from).constData(), QFile::encodeName(temp.file("link")).constData()), 0);
    // The old folder given by its own path, through a link or with a trailing slash is recognised
    // as the same folder, and nothing moves.
    for (const QString &same : {from, temp.file("link"), from + "/"}) {
        EXPECT_EQ(run(carryReceipts(from, same)).left, 0);
        EXPECT_EQ(entriesOf(from), QStringList{"x"});
    }
    // A missing old folder carries nothing and is not created.
    EXPECT_EQ(run(carryReceipts(temp.file("absent"), to)).left, 0);
    EXPECT_FALSE(exists(temp.file("absent")));
}

// The new folder is created inside the old one, everything else moves into it, and the old folder
// stays as its parent.
TEST_F(Receipts, CarryIntoASubfolderOfTheOldFolderMovesEverythingElse) {
    const QString from = temp.file("old");
    writeFile(from + "/Bob/a.jpg", "a");
    EXPECT_EQ(run(carryReceipts(from, from + "/Inner")).left, 0);
    EXPECT_EQ(entriesOf(from), QStringList{"Inner"});
    EXPECT_EQ(readFile(from + "/Inner/Bob/a.jpg"), "a");
}

// A folder on another file system cannot take a rename: everything is copied
// with its times and modes, the copies reach the disk, then the originals go.
class CarryAcrossFileSystems : public Receipts {
protected:
    // Skips unless /dev/shm is on a different device than the temporary folder and the folder
    // there could be made. other_ is a member, so it already exists when SetUp runs.
    void SetUp() override {
        struct stat tempStatus {}, shmStatus {};
        if (::stat(QFile::encodeName(temp.path()).constData(), &tempStatus) != 0 || ::stat("/dev/shm", &shmStatus) != 0 ||
            tempStatus.st_dev == shmStatus.st_dev || !other_.isValid()) {
            GTEST_SKIP() << "no second file system (/dev/shm) to carry into";
        }
    }
    QTemporaryDir other_{QStringLiteral("/dev/shm/quaylet-carry-XXXXXX")};
};

// Besides content, the copy keeps the modified times, the 0640 mode of the part file and the
// shortcut as a symbolic link.
TEST_F(CarryAcrossFileSystems, CopiesEveryEntryKeepingTimesModesAndLinks) {
    const QString from = temp.file("old");
    const QString to = other_.path() + "/new";
    writeFileAt(from + "/Bob/trip/a.jpg", "photo", 1'600'000'000'123);
    writeFileAt(from + "/Bob/.hidden", "h", 1'500'000'000'000);
    writeFile(from + "/x.bin.5.part", QByteArray(3 * 1024 * 1024 + 7, 'p'));
    ::chmod(QFile::encodeName(from + "/x.bin.5.part").constData(), 0640);
    ASSERT_EQ(::symlink("Bob/trip/a.jpg", QFile::encodeName(from + "/shortcut").constData()), 0);
    writeFile(to + "/Bob/b.jpg", "already there");

    EXPECT_EQ(run(carryReceipts(from, to)).left, 0);
    EXPECT_FALSE(exists(from));
    EXPECT_EQ(entriesOf(to), (QStringList{"Bob", "Bob (2)", "shortcut", "x.bin.5.part"}));
    EXPECT_EQ(readFile(to + "/Bob (2)/trip/a.jpg"), "photo");
    EXPECT_EQ(modifiedMsOf(to + "/Bob (2)/trip/a.jpg"), 1'600'000'000'123);
    EXPECT_EQ(modifiedMsOf(to + "/Bob (2)/.hidden"), 1'500'000'000'000);
    EXPECT_EQ(readFile(to + "/x.bin.5.part"), QByteArray(3 * 1024 * 1024 + 7, 'p'));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(to + "/x.bin.5.part").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // readlink does not end the text with a NUL, so the buffer starts zeroed and the read stops
    // one byte short of its size. The expected 14 is the length of "Bob/trip/a.jpg".
    char link[64] = {};
    EXPECT_EQ(::readlink(QFile::encodeName(to + "/shortcut").constData(), link, sizeof link - 1), 14);
    EXPECT_STREQ(link, "Bob/trip/a.jpg") << "the link is copied as a link, its text unchanged";
    EXPECT_EQ(readFile(to + "/Bob/b.jpg"), "already there");
}

// A FIFO cannot be copied, so the whole "Bob" entry stays in the old folder, a.jpg included, and
// none of it appears in the new one. y.txt still moves, and left is 1.
TEST_F(CarryAcrossFileSystems, EntryThatCannotBeCopiedStaysWholeAndLeavesNoHalfCopy) {
    const QString from = temp.file("old");
    const QString to = other_.path() + "/new";
    writeFile(from + "/Bob/a.jpg", "a");
    ASSERT_EQ(::mkfifo(QFile::encodeName(from + "/Bob/pipe").constData(), 0600), 0);
    writeFile(from + "/y.txt", "moves");

    EXPECT_EQ(run(carryReceipts(from, to)).left, 1);
    EXPECT_EQ(entriesOf(from), QStringList{"Bob"});
    EXPECT_EQ(readFile(from + "/Bob/a.jpg"), "a");
    EXPECT_EQ(entriesOf(to), QStringList{"y.txt"});
}

// The end of the application can cut a copy anywhere. Here the copier of the
// n-th file of a run writes half of it and then stops the carry, with nothing
// after it run, as a kill would. Whatever the cut, the new folder never lists
// a part of a file, nothing is lost, and the next carry goes on into the
// entries it had begun: no second copy of a folder it made itself.
TEST_F(CarryAcrossFileSystems, ACarryCutMidCopyEndsInTheSameEntriesWithEveryFileWholeAndNoPartListed) {
    // Thrown by the copier to end a carry in the middle of a file, with none of the carry's own
    // cleanup running after it.
    struct CarryCut {};
    const struct {
        const char *name;
        // Each number is the copy at which one run is cut, so {2, 2} cuts two runs in a row, the
        // second of which resumes the first.
        std::vector<int> cutAtCopy; // one run per cut
    } cases[] = {
        {"in the first file", {1}},
        {"after files took their names", {3}},
        {"in the last file", {5}},
        {"twice", {2, 2}},
    };
    const QString from = temp.file("old");
    const QString to = other_.path() + "/new";
    const QByteArray big(3 * 1024 * 1024 + 7, 'b');
    // Where each file of the old folder belongs in the new one, with its bytes.
    const QMap<QString, QByteArray> carried = {
        {"Bob (2)/big.bin", big},    {"Bob (2)/b.jpg", "b"}, {"Bob (2)/trip/a.jpg", "photo"},
        {"Bob (2)/.hidden", "hidden"}, {"x.txt", "x"},
    };
    // Maps a destination key back to its source by turning "Bob (2)" into "Bob". For example "Bob
    // (2)/trip/a.jpg" becomes from + "/Bob/trip/a.jpg". The parameter is taken by value, so
    // replace edits a copy.
    const auto sourceOf = [&](QString relative) { return from + "/" + relative.replace("Bob (2)", "Bob"); };
    // A file that cannot be opened reads as empty, and every expected content is non-empty, so a
    // missing file never counts as whole.
    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The received-folder setting points at the new folder so that listLocalFiles lists it.
    setDesktopReceivedFolderSetting(ctx, to).waitForFinished();
    // Listed files by their relative paths, each with a digest of its bytes.
    const auto digest = [](const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); };
    const auto listed = [&] {
        QMap<QString, QByteArray> contents;
        for (const LocalFile &file : run(listLocalFiles(ctx))) contents.insert(file.relativePath, digest(readFile(file.path)));
        return contents;
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(from).removeRecursively();
        QDir(to).removeRecursively();
        for (auto file = carried.cbegin(); file != carried.cend(); ++file) writeFile(sourceOf(file.key()), file.value());
        // The existing "Bob" in the new folder forces the carried "Bob" to take the name "Bob
        // (2)".
        writeFile(to + "/Bob/mine.jpg", "mine");

        for (const int cutAt : c.cutAtCopy) {
            int copies = 0;
            // Copies before the cut go through the normal byte copy. The cut copy finds the source
            // size by seeking to the end, reads half from offset 0 with pread so the moved offset
            // does not matter, writes it and throws. For big.bin that is 3,145,735 / 2 = 1,572,867
            // bytes.
            const auto cutting = [&copies, cutAt](int in, int out) {
                if (++copies < cutAt) return detail::copyAllBytes(in, out);
                std::vector<char> half(size_t(::lseek(in, 0, SEEK_END) / 2));
                if (::pread(in, half.data(), half.size(), 0) < 0 || ::write(out, half.data(), half.size()) < 0) return false;
                throw CarryCut{};
            };
            EXPECT_ANY_THROW(run(detail::carryReceipts(from, to, cutting)));
            ASSERT_EQ(copies, cutAt);
            // After every cut, each listed file must hold its full bytes, and every carried file
            // must be whole in at least one of the two folders.
            const QMap<QString, QByteArray> now = listed();
            for (auto file = now.cbegin(); file != now.cend(); ++file) {
                EXPECT_EQ(file.value(), digest(file.key() == "Bob/mine.jpg" ? "mine" : carried.value(file.key())))
                    << "listed in part: " << file.key().toStdString();
            }
            for (auto file = carried.cbegin(); file != carried.cend(); ++file) {
                const bool whole = contentOf(sourceOf(file.key())) == file.value() || contentOf(to + "/" + file.key()) == file.value();
                EXPECT_TRUE(whole) << "lost: " << file.key().toStdString();
            }
        }

        // An uncut carry then finishes. No third "Bob" and no journal remain, and the carry's
        // files land under the names the cut run had begun.
        EXPECT_EQ(run(carryReceipts(from, to)).left, 0);
        EXPECT_FALSE(exists(from));
        EXPECT_EQ(entriesOf(to), (QStringList{"Bob", "Bob (2)", "x.txt"})) << "no second copy, nothing of the carry left";
        QMap<QString, QByteArray> expected = {{"Bob/mine.jpg", digest("mine")}};
        for (auto file = carried.cbegin(); file != carried.cend(); ++file) {
            // Hidden files are not listed, so .hidden is left out of the expected listing and read
            // directly instead.
            if (file.key() != "Bob (2)/.hidden") expected.insert(file.key(), digest(file.value()));
        }
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(readFile(to + "/Bob (2)/.hidden"), "hidden");
    }
}

// A carry cut while it removed an original folder leaves the copies in the
// new folder the only ones of the files already gone. When the next carry
// then fails in that entry, it takes away only what it made itself.
TEST_F(CarryAcrossFileSystems, AResumedEntryThatFailsAgainKeepsWhatTheCutCarryHadCopied) {
    const struct {
        const char *name;
        QMap<QString, QByteArray> source; // left in the old "Bob"
        QMap<QString, QByteArray> copied; // in the new "Bob", "a" among them
        // source is what is left in the old "Bob", copied is what a cut carry already put in the
        // new "Bob", and copiesBeforeFailure is how many copies succeed before one fails with
        // ENOSPC.
        int copiesBeforeFailure;
    } cases[] = {
        {"the first copy fails", {{"b", "b"}}, {{"a", "a"}, {"b", "an older b"}}, 0},
        {"a copy fails after another took its name", {{"b", "b"}, {"c", "c"}}, {{"a", "a"}}, 1},
        {"a copy fails beside a folder this carry made", {{"b", "b"}, {"sub/c", "c"}}, {{"a", "a"}}, 1},
    };
    const QString from = temp.file("old");
    const QString to = other_.path() + "/new";
    const auto contentsOf = [](const QString &folder) {
        QMap<QString, QByteArray> contents;
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            contents.insert(QDir(folder).relativeFilePath(path), readFile(path));
        }
        return contents;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(from).removeRecursively();
        QDir(to).removeRecursively();
        for (auto file = c.source.cbegin(); file != c.source.cend(); ++file) writeFile(from + "/Bob/" + file.key(), file.value());
        for (auto file = c.copied.cbegin(); file != c.copied.cend(); ++file) writeFile(to + "/Bob/" + file.key(), file.value());
        // The journal in the new folder names the old folder and maps the entry "Bob" to "Bob".
        // The carry therefore resumes into the existing new "Bob" instead of picking a free name
        // for it.
        writeFile(to + "/" + detail::carryJournalName,
                  QByteArray::fromStdString(nlohmann::json{{"from", from.toStdString()}}.dump()) + "\n" +
                      R"({"entry":"Bob","to":"Bob"})" + "\n");

        int copies = 0;
        // Lets the first copiesBeforeFailure copies through, then fails with errno set to ENOSPC.
        const auto failing = [&copies, &c](int in, int out) {
            if (copies++ < c.copiesBeforeFailure) return detail::copyAllBytes(in, out);
            errno = ENOSPC;
            return false;
        };
        // The entry counts as left, the old files are unchanged, and the new "Bob" is back to
        // exactly the cut carry's copies, even "an older b" in the first case. The journal is
        // gone.
        EXPECT_EQ(run(detail::carryReceipts(from, to, failing)).left, 1);
        EXPECT_EQ(contentsOf(from + "/Bob"), c.source);
        EXPECT_EQ(contentsOf(to + "/Bob"), c.copied) << "the cut carry's copies stay, this one's go";
        EXPECT_EQ(entriesOf(to), QStringList{"Bob"}) << "nothing of the carry left";
    }
}

// After each deletion the sender folder goes only once it is empty, and only one level up:
// "Carol/deep" goes, "Carol" stays. A doubled slash still names the file.
TEST_F(Receipts, DeleteRemovesTheFileAndOnlyItsNowEmptySenderFolder) {
    writeFile(at("Bob/a.jpg"), "a");
    writeFile(at("Bob/b.jpg"), "b");
    writeFile(at("Carol/deep/c.jpg"), "c");
    writeFile(at("top.jpg"), "t");
    writeFile(temp.file("Documents/outside.jpg"), "o");

    run(deleteReceiptFile(ctx, "Bob/a.jpg"));
    EXPECT_FALSE(exists(at("Bob/a.jpg")));
    EXPECT_TRUE(exists(at("Bob"))) << "Bob still holds b.jpg";
    run(deleteReceiptFile(ctx, "Bob//b.jpg"));
    EXPECT_FALSE(exists(at("Bob")));

    run(deleteReceiptFile(ctx, "Carol/deep/c.jpg"));
    EXPECT_FALSE(exists(at("Carol/deep")));
    EXPECT_TRUE(exists(at("Carol"))) << "only one level is removed";

    run(deleteReceiptFile(ctx, "top.jpg"));
    EXPECT_TRUE(QFileInfo(root()).isDir()) << "the root stays";

    // A path that climbs out of the root, a missing file and "../.." are all ignored without an
    // error, and the root itself is never removed.
    run(deleteReceiptFile(ctx, "../outside.jpg"));
    EXPECT_TRUE(exists(temp.file("Documents/outside.jpg"))) << "a path cannot leave the root";
    run(deleteReceiptFile(ctx, "missing.jpg"));
    run(deleteReceiptFile(ctx, "../.."));
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

// Deleting a listed file drops its path from the gallery list, and the remaining list comes back
// sorted.
TEST_F(Receipts, DeletingAListedFileForgetsItsGalleryEntry) {
    writeFile(at("Bob/a.jpg"), "a");
    preferences.setStringList("gallery_saved_receipts", {"z.jpg", "Bob/a.jpg", "b.jpg"});
    const QList<LocalFile> files = run(listLocalFiles(ctx));
    ASSERT_EQ(files.size(), 1);

    run(deleteReceivedFile(ctx, files[0]));
    EXPECT_FALSE(exists(at("Bob")));
    EXPECT_EQ(preferences.getStringList("gallery_saved_receipts"), (QStringList{"b.jpg", "z.jpg"}));

    // Forgetting never throws: not for a name that is not in the list, not when preferences refuse
    // writes, and not when the key holds a plain string.
    forgetGalleryReceipts(ctx, {"absent"});
    EXPECT_EQ(preferences.getStringList("gallery_saved_receipts"), (QStringList{"b.jpg", "z.jpg"}));
    preferences.setRefuseWrites(true);
    EXPECT_NO_THROW(forgetGalleryReceipts(ctx, {"b.jpg"}));
    preferences.setRefuseWrites(false);
    preferences.setString("gallery_saved_receipts", "not a list");
    EXPECT_NO_THROW(forgetGalleryReceipts(ctx, {"b.jpg"}));
}

// A link planted where a listed file or its folder was is refused, and
// nothing it points to is deleted.
TEST_F(Receipts, DeleteNeverFollowsALink) {
    // Covers two cases, a link in place of the sender folder and a link in place of the file. Each
    // time the delete throws NotRegularFileError, the outside file keeps its content, and the link
    // itself stays.
    const QString outside = temp.file("outside");
    writeFile(outside + "/a.jpg", "kept");
    const struct {
        const char *what;
        QString link;
        QString to;
    } cases[] = {{"the sender folder", "Bob", outside}, {"the file", "Bob/a.jpg", outside + "/a.jpg"}};
    for (const auto &c : cases) {
        // QFile::remove deletes the link itself, not its target. In the first case nothing exists
        // yet, so both calls do nothing.
        QFile::remove(at("Bob")); // the link of the case before
        QFile::remove(at("Bob/a.jpg"));
        // Creates the link's parent folder: the root in the first case and a real "Bob" in the
        // second.
        QDir().mkpath(QFileInfo(at(c.link)).path());
        ASSERT_EQ(::symlink(QFile::encodeName(c.to).constData(), QFile::encodeName(at(c.link)).constData()), 0);
        EXPECT_THROW(run(deleteReceiptFile(ctx, "Bob/a.jpg")), NotRegularFileError) << c.what;
        EXPECT_EQ(readFile(outside + "/a.jpg"), "kept") << c.what;
        EXPECT_TRUE(QFileInfo(at(c.link)).isSymLink()) << c.what;
    }
}

TEST_F(Receipts, DeleteFailsWhenTheRootCannotBeResolved) {
    writeFile(at("a.jpg"), "a");
    // The reply that resolves the receiving folder now fails, so the delete throws ChannelError
    // and the file is left in place.
    answerRestore(platform::ChannelReply::error("receiving_folder", "gone"));
    EXPECT_THROW(run(deleteReceiptFile(ctx, "a.jpg")), platform::ChannelError);
    EXPECT_TRUE(exists(at("a.jpg")));
}
