/*
 * Drives the photos channel handler over a FolderPhotoLibrary rooted at temporary Pictures and
 * Videos folders. It checks paging, item fields, counts, the album, ids, thumbnails, access state
 * and the choice of roots. PhotosFixture builds the library and registers its handler, and add
 * writes a file with a set modification time, which timesFromModification turns into the creation
 * time, so the test knows the order of the files. Tests that need a hook inside the walk build
 * their own library with their own fileTimes callback and register it again. reload calls "status"
 * and then awaits walked(), which is how files added after a walk become visible.
 */
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/host_handlers/photos_handler.h"
#include "platform/media/folder_photo_library.h"
#include "platform/media/photo_library_folders.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTimeZone>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

using namespace platform;
using testsupport::run;
using testsupport::TempDir;

namespace {

// Every file time is an offset in seconds from this UTC instant, so order and expected
// milliseconds can be computed: add(path, 149) gives base + 149 s.
const QDateTime base = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QString fixture(const QString &name) { return QStringLiteral(QUAYLET_SOURCE_DIR "/tests/fixtures/video/") + name; }

// Creation times in tests come from the modification time, which a test can set;
// a modification time a minute later stands for the file's own.
FileTimes timesFromModification(const QFileInfo &file) {
    const QDateTime set = file.lastModified();
    // The first field feeds "created" and the second feeds "modified": the item test expects
    // created at base and modified at base + 60 s.
    return FileTimes{set, set.addSecs(60)};
}

// Opening read-write gives setFileTime an open file to act on; a failed ASSERT here returns only
// from this helper.
void setTime(const QString &path, const QDateTime &time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

struct PhotosFixture : ::testing::Test {
    TempDir home;
    QString pictures = home.file("Pictures");
    QString videos = home.file("Videos");
    MethodChannels channels;
    std::shared_ptr<FolderPhotoLibrary> library;

    // By default both folders are roots. Tests that need other roots or hooks replace the library
    // afterwards.
    void SetUp() override { open({pictures, videos}); }

    // Replaces the library and registers a new handler under the same channel name, so later calls
    // reach the new library.
    void open(QStringList roots) {
        FolderPhotoLibrary::Options options;
        options.roots = std::move(roots);
        options.fileTimes = timesFromModification;
        library = FolderPhotoLibrary::create(std::move(options));
        channels.setHostHandler(photosChannelName, makePhotosHandler(library));
    }

    // The content defaults to a single byte; most tests depend only on the file's name, place and
    // time.
    QString add(const QString &path, int secondsAfterBase, const QByteArray &bytes = "x") {
        testsupport::writeFile(path, bytes);
        setTime(path, base.addSecs(secondsAfterBase));
        return path;
    }

    // Arguments default to an empty map; tests pass other variants on purpose to see how non-map
    // arguments are read.
    QVariant call(const QString &method, QVariant arguments = QVariantMap{}) {
        return run(channels.invokeMethod(photosChannelName, method, std::move(arguments)));
    }
    QVariantList page(QVariantMap arguments) { return call("page", arguments).toList(); }
    // The application's reload: "status" starts a walk; this waits for it.
    void reload() {
        call("status");
        run(library->walked());
    }
    // Ids are opaque, so this lists up to 100000 items and asks each one for its name; it returns
    // an empty string if no item matches.
    QString idOf(const QString &fileName) {
        for (const QVariant &item : page({{"limit", qint64(100000)}})) {
            if (call("name", QVariantMap{{"id", item.toMap().value("id")}}).toString() == fileName)
                return item.toMap().value("id").toString();
        }
        return {};
    }
};

// Turns items into file names through the "name" method, keeping page order.
QStringList names(PhotosFixture &f, const QVariantList &items) {
    QStringList result;
    for (const QVariant &item : items) result << f.call("name", QVariantMap{{"id", item.toMap().value("id")}}).toString();
    return result;
}

} // namespace

TEST_F(PhotosFixture, PagesNewestFirstWithDefaultsForMissingArguments) {
    // Files p000 to p249 get base + 0 to base + 249 s, so newest-first order runs from p249 down
    // to p000.
    for (int i = 0; i < 250; ++i) add(pictures + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QChar('0')), i);

    const QVariantList first = page({});
    ASSERT_EQ(first.size(), 100) << "limit 100 and offset 0 by default";
    EXPECT_EQ(names(*this, first).first(), "p249.jpg");
    // Offset 100 in newest-first order lands on p149, so created is base + 149 s in milliseconds.
    EXPECT_EQ(page({{"offset", qint64(100)}}).first().toMap().value("created"),
              QVariant(base.addSecs(149).toMSecsSinceEpoch()));

    // Offset 200 leaves 50 of the 250 files, p049 down to p000.
    const QVariantList last = page({{"offset", qint64(200)}, {"limit", qint64(100)}});
    ASSERT_EQ(last.size(), 50);
    EXPECT_EQ(names(*this, last).first(), "p049.jpg");
    EXPECT_EQ(names(*this, last).last(), "p000.jpg");

    const std::vector<std::pair<const char *, QVariantMap>> empty = {
        {"offset at the end", {{"offset", qint64(250)}}},
        {"offset past the end", {{"offset", qint64(1000)}}},
        {"limit 0", {{"limit", qint64(0)}}},
        {"negative offset", {{"offset", qint64(-1)}}},
        {"negative limit", {{"limit", qint64(-5)}}},
        {"sum beyond 64 bits", {{"offset", std::numeric_limits<qint64>::max()}, {"limit", std::numeric_limits<qint64>::max()}}},
    };
    for (const auto &[name, arguments] : empty) EXPECT_TRUE(page(arguments).isEmpty()) << name;
    // Offset 240 with an enormous limit returns only the 10 items that remain.
    EXPECT_EQ(page({{"offset", qint64(240)}, {"limit", std::numeric_limits<qint64>::max()}}).size(), 10);

    // Unreadable values take the defaults, and arguments that are not a map read as an empty one.
    const std::vector<std::pair<const char *, QVariant>> asDefaults = {
        {"offset as text", QVariantMap{{"offset", "200"}, {"limit", "5"}}},
        {"offset as fraction", QVariantMap{{"offset", 200.0}}},
        {"arguments a list", QVariantList{qint64(200), qint64(5)}},
        {"no arguments", QVariant()},
    };
    for (const auto &[name, arguments] : asDefaults) {
        const QVariantList items = call("page", arguments).toList();
        ASSERT_EQ(items.size(), 100) << name;
        // Each case falls back to offset 0 and limit 100, so the first item is p249.
        EXPECT_EQ(items.first().toMap().value("created"), QVariant(base.addSecs(249).toMSecsSinceEpoch())) << name;
    }
}

TEST_F(PhotosFixture, ItemsCarryWholeSecondTimesSizesAndDurations) {
    const QString photo = pictures + "/wide.png";
    QDir().mkpath(pictures);
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo));
    // Created is base + 900 ms, and the 900 ms must be dropped.
    setTime(photo, base.addMSecs(900));
    QDir().mkpath(videos);
    ASSERT_TRUE(QFile::copy(fixture("rotated.mp4"), videos + "/turned.mp4"));
    // base − 1 s − 900 ms is base − 1.9 s, and created comes back as base − 2 s, so fractions are
    // dropped downward, not toward zero.
    setTime(videos + "/turned.mp4", base.addSecs(-1).addMSecs(-900));

    const QVariantList items = page({});
    ASSERT_EQ(items.size(), 2);
    const QVariantMap picture = items[0].toMap();
    // QVariantMap keeps its keys sorted, so this is the full set of fields in order.
    EXPECT_EQ(picture.keys(), (QStringList{"created", "duration", "height", "id", "modified", "video", "width"}));
    EXPECT_EQ(picture.value("video"), QVariant(false));
    EXPECT_EQ(picture.value("created"), QVariant(base.toMSecsSinceEpoch())) << "the 900 ms are dropped";
    EXPECT_EQ(picture.value("modified"), QVariant(base.addSecs(60).toMSecsSinceEpoch()));
    EXPECT_EQ(picture.value("width"), QVariant(qint64(64)));
    EXPECT_EQ(picture.value("height"), QVariant(qint64(32)));
    EXPECT_EQ(picture.value("duration"), QVariant(qint64(0)));

    const QVariantMap video = items[1].toMap();
    EXPECT_EQ(video.value("video"), QVariant(true));
    EXPECT_EQ(video.value("created"), QVariant(base.addSecs(-2).toMSecsSinceEpoch()));
    // The file's frames are stored 96x54 with a rotation, so the item reports the upright size.
    EXPECT_EQ(video.value("width"), QVariant(qint64(54))) << "shown upright";
    EXPECT_EQ(video.value("height"), QVariant(qint64(96)));
    EXPECT_EQ(video.value("duration"), QVariant(qint64(1000)));
    // Every number must be a 64-bit integer, not a narrower int.
    for (const char *key : {"created", "modified", "width", "height", "duration"})
        EXPECT_EQ(video.value(key).typeId(), QMetaType::LongLong) << key;
}

TEST_F(PhotosFixture, CountsKindsAndTheAlbum) {
    add(pictures + "/a.jpg", 1);
    add(pictures + "/b.HEIC", 2);
    add(videos + "/c.mov", 3);
    add(videos + "/d.mp4", 4);
    // notes.txt is not media, so all of 4 counts only the two images and two videos.
    add(pictures + "/notes.txt", 5);

    const QVariantMap noAlbum{{"all", qint64(0)}, {"videos", qint64(0)}, {"images", qint64(0)}};
    EXPECT_EQ(call("counts").toMap(), (QVariantMap{{"all", qint64(4)}, {"videos", qint64(2)}, {"images", qint64(2)}}));
    // Before any Quaylet folder exists, every album count is zero.
    EXPECT_EQ(call("counts", QVariantMap{{"album", true}}).toMap(), noAlbum);
    EXPECT_EQ(call("hasAlbum"), QVariant(false));
    EXPECT_EQ(page({{"videos", false}}).size(), 2);
    EXPECT_EQ(page({{"videos", true}}).size(), 2);
    EXPECT_TRUE(page({{"album", true}}).isEmpty());

    add(pictures + "/Quaylet/e.jpg", 6);
    // The album is a Quaylet folder under either root and reaches any depth, as f.webm two levels
    // down shows.
    add(videos + "/Quaylet/deeper/f.webm", 7);
    // These files appear only after the next walk.
    reload();
    EXPECT_EQ(call("hasAlbum"), QVariant(true));
    EXPECT_EQ(call("counts", QVariantMap{{"album", true}}).toMap(),
              (QVariantMap{{"all", qint64(2)}, {"videos", qint64(1)}, {"images", qint64(1)}}));
    EXPECT_EQ(names(*this, page({{"album", true}, {"videos", true}})), QStringList{"f.webm"});
    // A list reads as an empty map, so "album" is not set and all six files count.
    EXPECT_EQ(call("counts", QVariantList{true}).toMap().value("all"), QVariant(qint64(6)));
}

// Holds a walk on its worker while closed.
class WalkGate {
public:
    // Only the flag changes; a waiter that is woken must keep waiting anyway.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        // Notifying after the lock is released saves woken waiters from blocking straight away on
        // the mutex.
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        // The predicate also covers spurious wakeups.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Starts open, so the first walk runs freely.
    bool open_ = true;
};

TEST_F(PhotosFixture, AWalkUnderWayNeverHoldsAnAnswerBack) {
    // Static so the capture-free fileTimes lambda can reach it.
    static WalkGate gate;
    FolderPhotoLibrary::Options options;
    options.roots = {pictures};
    options.fileTimes = [](const QFileInfo &file) {
        gate.pass();
        return timesFromModification(file);
    };
    library = FolderPhotoLibrary::create(std::move(options));
    channels.setHostHandler(photosChannelName, makePhotosHandler(library));
    add(pictures + "/a.jpg", 1);
    EXPECT_EQ(call("counts").toMap().value("all"), QVariant(qint64(1)));

    add(pictures + "/b.jpg", 2);
    // Closed after the first walk has finished, so the walk started by the next "status" blocks
    // inside fileTimes.
    gate.close();
    EXPECT_EQ(call("status"), QVariant("granted")) << "the access state does not wait for the walk";
    // The last completed walk still answers while the new one is held.
    EXPECT_EQ(call("counts").toMap().value("all"), QVariant(qint64(1))) << "the last snapshot, while the walk is held";
    EXPECT_EQ(page({}).size(), 1);
    gate.open();
    // Waits for the released walk to finish before checking its result.
    run(library->walked());
    EXPECT_EQ(call("counts").toMap().value("all"), QVariant(qint64(2)));
}

TEST_F(PhotosFixture, OnlyThePageAskedForIsMeasuredAndAChangedFileAgain) {
    QDir().mkpath(pictures);
    for (int i = 0; i < 3; ++i) {
        const QString path = pictures + QStringLiteral("/p%1.png").arg(i);
        QImage image(10 + i, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(path));
        setTime(path, base.addSecs(i));
    }
    EXPECT_EQ(call("counts").toMap().value("all"), QVariant(qint64(3)));
    EXPECT_EQ(library->measuredFiles(), 0) << "a walk measures nothing";
    const QVariantList first = page({{"limit", qint64(2)}});
    ASSERT_EQ(first.size(), 2);
    // Widths are 10, 11 and 12 for p0 to p2, and newest first is p2.
    EXPECT_EQ(first[0].toMap().value("width"), QVariant(qint64(12)));
    // Only the two listed items, p2 and p1, have been measured.
    EXPECT_EQ(library->measuredFiles(), 2) << "only the page";

    // The newest picture is replaced by a larger one; another one goes.
    QImage larger(50, 40, QImage::Format_RGB32);
    larger.fill(Qt::green);
    ASSERT_TRUE(larger.save(pictures + "/p2.png"));
    setTime(pictures + "/p2.png", base.addSecs(2));
    ASSERT_TRUE(QFile::remove(pictures + "/p1.png"));
    reload();
    // p1's measurement is dropped along with its file.
    EXPECT_EQ(library->measuredFiles(), 1) << "what is gone is forgotten";
    const QVariantList again = page({});
    ASSERT_EQ(again.size(), 2);
    // p2 was given back the same modification time, yet its new size is read.
    EXPECT_EQ(again[0].toMap().value("width"), QVariant(qint64(50)));
    EXPECT_EQ(again[0].toMap().value("height"), QVariant(qint64(40)));
    // p0 is measured only now, because this is the first page that lists it.
    EXPECT_EQ(again[1].toMap().value("width"), QVariant(qint64(10)));
}

TEST_F(PhotosFixture, AFolderThatVanishesDuringTheWalkCostsOnlyItself) {
    // Static so the capture-free lambda can reach it.
    static QString doomed;
    doomed = pictures + "/b";
    FolderPhotoLibrary::Options options;
    options.roots = {pictures};
    // The top-level file is met before any sub-folder is opened.
    options.fileTimes = [](const QFileInfo &file) {
        // Folder b is deleted while the walk is already under way.
        if (file.fileName() == QLatin1String("top.jpg")) QDir(doomed).removeRecursively();
        return timesFromModification(file);
    };
    library = FolderPhotoLibrary::create(std::move(options));
    channels.setHostHandler(photosChannelName, makePhotosHandler(library));
    add(pictures + "/top.jpg", 1);
    for (const char *folder : {"a", "b", "c"}) add(pictures + "/" + folder + "/in-" + folder + ".jpg", 2);
    QStringList listed = names(*this, page({}));
    listed.sort();
    // The loss of b's file does not stop a and c from being listed.
    EXPECT_EQ(listed, (QStringList{"in-a.jpg", "in-c.jpg", "top.jpg"}));
}

TEST_F(PhotosFixture, OnlyVisibleRegularMediaFilesAreListed) {
    add(pictures + "/shown.jpg", 1);
    add(pictures + "/.hidden.jpg", 2);
    // The hidden folder is skipped, along with the hidden file above.
    add(pictures + "/.thumbnails/inside.jpg", 3);
    add(pictures + "/trip/deep/er/shown.png", 4);
    add(home.file("elsewhere/secret.jpg"), 5);
    // Neither symlink is followed, whether it points to a file or to a folder outside the roots.
    ASSERT_EQ(::symlink(home.file("elsewhere/secret.jpg").toUtf8().constData(),
                        (pictures + "/link.jpg").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(home.file("elsewhere").toUtf8().constData(), (pictures + "/linked-folder").toUtf8().constData()),
              0);
    // A folder whose name ends in .jpg is not a regular file and is not listed.
    QDir().mkpath(pictures + "/folder.jpg");

    QStringList listed;
    for (const QVariant &item : page({})) listed << item.toMap().value("id").toString();
    EXPECT_EQ(listed.size(), 2);
    // shown.png (base + 4 s) is newer than shown.jpg (base + 1 s).
    EXPECT_EQ(names(*this, page({})), (QStringList{"shown.png", "shown.jpg"}));
}

TEST_F(PhotosFixture, IdsAreOpaqueAndUnknownIdsAnswerNull) {
    const QString photo = add(pictures + "/a.jpg", 1);
    const QString id = idOf("a.jpg");
    ASSERT_FALSE(id.isEmpty());
    // The id does not expose the file's name.
    EXPECT_FALSE(id.contains("a.jpg"));
    EXPECT_EQ(call("export", QVariantMap{{"id", id}}), QVariant(photo)) << "the item's own file, not a copy";

    // A raw path, a relative path, a made-up id, a number and a null are all unknown and must
    // answer null.
    for (const QVariant &unknown : {QVariant(""), QVariant(photo), QVariant("../a.jpg"), QVariant("deadbeef"),
                                    QVariant(qint64(1)), QVariant()}) {
        for (const char *method : {"thumbnail", "export", "name"}) {
            EXPECT_TRUE(call(method, QVariantMap{{"id", unknown}}).isNull()) << method << " " << unknown.toString().toStdString();
        }
    }
    // A list of arguments reads as an empty map, so no id arrives.
    EXPECT_TRUE(call("name", QVariantList{id}).isNull());

    // A file replaced by a link since the walk is not handed out.
    ASSERT_TRUE(QFile::remove(photo));
    add(home.file("elsewhere/secret.jpg"), 2);
    ASSERT_EQ(::symlink(home.file("elsewhere/secret.jpg").toUtf8().constData(), photo.toUtf8().constData()), 0);
    // The id still exists, but its path is now a symlink, so neither export nor thumbnail answers.
    EXPECT_TRUE(call("export", QVariantMap{{"id", id}}).isNull());
    EXPECT_TRUE(call("thumbnail", QVariantMap{{"id", id}}).isNull());
}

TEST_F(PhotosFixture, ThumbnailsCoverTheSquareAsJpeg) {
    QDir().mkpath(pictures);
    QImage wide(800, 400, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(pictures + "/wide.jpg"));
    QDir().mkpath(videos);
    ASSERT_TRUE(QFile::copy(fixture("colours.mp4"), videos + "/clip.mp4"));
    add(pictures + "/broken.jpg", 3, "not an image");

    const auto thumbnail = [&](const QString &name, QVariant size) {
        QVariantMap arguments{{"id", idOf(name)}};
        if (size.isValid()) arguments.insert("size", size);
        const QByteArray bytes = call("thumbnail", arguments).toByteArray();
        // FF D8 is the start-of-image marker every JPEG begins with.
        EXPECT_TRUE(bytes.isEmpty() || bytes.startsWith("\xff\xd8")) << name.toStdString();
        return QImage::fromData(bytes, "JPEG");
    };
    // The short side is fitted to the size: with the default 220, 800x400 becomes 440x220.
    EXPECT_EQ(thumbnail("wide.jpg", {}).size(), QSize(440, 220)) << "size 220 by default";
    // Size 100 scales 800x400 down to 200x100.
    EXPECT_EQ(thumbnail("wide.jpg", qint64(100)).size(), QSize(200, 100));
    // Size given as text is ignored, so the default applies.
    EXPECT_EQ(thumbnail("wide.jpg", "big").size(), QSize(440, 220));
    EXPECT_EQ(thumbnail("wide.jpg", qint64(4000)).size(), QSize(800, 400)) << "never enlarged";
    // The 96x54 clip with size 27 gives 48x27.
    EXPECT_EQ(thumbnail("clip.mp4", qint64(27)).size(), QSize(48, 27));
    // A file that cannot be decoded gets no thumbnail.
    EXPECT_TRUE(call("thumbnail", QVariantMap{{"id", idOf("broken.jpg")}}).isNull());
}

// A camera stores a portrait photo sideways with an orientation tag; the library
// shows it upright everywhere.
TEST_F(PhotosFixture, SidewaysPhotosAreMeasuredAndThumbnailedUpright) {
    QDir().mkpath(pictures);
    QImage stored(800, 400, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 400; ++y)
        for (int x = 400; x < 800; ++x) stored.setPixel(x, y, qRgb(0, 0, 255));
    QImageWriter writer(pictures + "/portrait.jpg", "JPEG");
    // Stored 800x400 with a quarter-turn tag, so the upright photo is 400x800.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    if (!writer.canWrite() || !writer.supportsOption(QImageIOHandler::ImageTransformation))
        GTEST_SKIP() << "this JPEG writer cannot store an orientation";
    ASSERT_TRUE(writer.write(stored));

    const QVariantMap item = page({}).value(0).toMap();
    EXPECT_EQ(item.value("width"), QVariant(qint64(400)));
    EXPECT_EQ(item.value("height"), QVariant(qint64(800)));
    const QImage thumbnail =
        QImage::fromData(call("thumbnail", QVariantMap{{"id", item.value("id")}}).toByteArray(), "JPEG");
    // The short side 400 fits 220, so 800 becomes 440.
    ASSERT_EQ(thumbnail.size(), QSize(220, 440));
    // Turned a quarter clockwise, the red left half comes out on top.
    EXPECT_GT(qRed(thumbnail.pixel(110, 20)), 200);
    EXPECT_GT(qBlue(thumbnail.pixel(110, 420)), 200);
}

TEST_F(PhotosFixture, AccessIsDeniedOnlyForAFolderThatCannotBeRead) {
    EXPECT_EQ(call("status"), QVariant("granted")) << "absent folders are an empty library";
    EXPECT_EQ(call("request"), QVariant("granted"));
    EXPECT_EQ(call("counts").toMap().value("all"), QVariant(qint64(0)));

    // A plain file where the Videos folder should be cannot be listed, so access is denied.
    testsupport::writeFile(videos, "a file where the folder should be");
    EXPECT_EQ(call("status"), QVariant("denied"));

    if (::geteuid() != 0) { // permission bits do not hold back the superuser
        QFile::remove(videos);
        QDir().mkpath(videos);
        // Without read and execute permission the folder cannot be listed.
        QFile::setPermissions(videos, QFileDevice::WriteOwner);
        EXPECT_EQ(call("status"), QVariant("denied"));
        // Restores the permissions so the temporary folder can be removed.
        QFile::setPermissions(videos, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(PhotosFixture, OtherMethodsAreNotImplemented) {
    // Different capitalisation and an empty name are not aliases.
    for (const char *method : {"Page", "delete", "open", ""}) {
        EXPECT_THROW(call(method), MissingHandlerError) << method;
    }
}

TEST(PhotoLibraryRoots, AreDistinctNotNestedAndNeverHome) {
    const TempDir home;
    QDir().mkpath(home.file("Pictures/Screens"));
    QDir().mkpath(home.file("Videos"));
    // Duplicates that differ by a trailing slash collapse into one; a nested folder goes to its
    // parent in either order; home itself and an empty string are dropped.
    const struct {
        QStringList candidates;
        QStringList roots;
    } cases[] = {
        {{home.file("Pictures"), home.file("Videos")}, {home.file("Pictures"), home.file("Videos")}},
        {{home.file("Pictures"), home.file("Pictures/")}, {home.file("Pictures")}},
        {{home.file("Pictures/Screens"), home.file("Pictures")}, {home.file("Pictures")}},
        {{home.file("Pictures"), home.file("Pictures/Screens")}, {home.file("Pictures")}},
        {{home.path(), home.file("Videos")}, {home.file("Videos")}},
        {{home.path() + "/", ""}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(photoLibraryRoots(c.candidates, home.path()), c.roots) << c.candidates.join(" ").toStdString();
    }
}
