// What a sync run tells the device its files are called when their names
// meet there: library items of one name, and a file left with no free name.
#include "sync_fixture.h"

#include "app/home/sync_names.h"

#include <QSet>

using namespace quaylet;
using namespace hometest;

namespace {

QStringList uploadedKeys(const FakeSyncDevice &device) {
    QStringList keys;
    for (const auto &upload : device.uploads) keys << upload.key;
    return keys;
}

// The oldest item keeps the name: a photo added later never takes the place
// of one synced before it.
TEST_F(SyncFixture, LibraryItemsOfOneNameEachKeepACopyAndTheOldestKeepsTheName) {
    makeLibrary(3); // m0 newest
    media->names.insert(QStringLiteral("m0"), QStringLiteral("IMG_0001.jpg"));
    media->names.insert(QStringLiteral("m1"), QStringLiteral("other.jpg"));
    media->names.insert(QStringLiteral("m2"), QStringLiteral("IMG_0001.jpg"));
    const SyncConfig profile = galleryProfile();
    addProfiles({profile});
    runToEnd(profile);
    EXPECT_EQ(uploadedKeys(*device), (QStringList{"IMG_0001 (2).jpg", "other.jpg", "IMG_0001.jpg"}));

    MediaAsset newer = mediaItems(1, QStringLiteral("n"), media->items.first().modified.toMSecsSinceEpoch() + 60'000).first();
    media->items.prepend(newer);
    const QString path = dir.file(QStringLiteral("library/new.jpg"));
    testsupport::writeFile(path, "a newer photo");
    media->localPaths.insert(newer.id, path);
    media->names.insert(newer.id, QStringLiteral("IMG_0001.jpg"));
    device->uploads.clear();
    runToEnd(profile);
    EXPECT_EQ(uploadedKeys(*device), QStringList{"IMG_0001 (3).jpg"});
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
}

// A name the device holds a file under stays that file's: a file that joins
// the source, or whose first send failed, is the one numbered, whatever its
// place in the folder.
TEST_F(SyncFixture, FilesKeepTheNamesTheyWereConfirmedUnderWhenOthersMeetThemLater) {
    const QString pics = dir.file(QStringLiteral("Pics"));
    const SyncConfig profile = folderProfile(pics);
    addProfiles({profile});
    const auto runSending = [&](const QStringList &expected) {
        device->uploads.clear();
        runToEnd(profile);
        EXPECT_EQ(uploadedKeys(*device), expected);
    };

    // "a?b.txt" alone, then "a:b.txt", which comes first in the folder.
    testsupport::writeFile(pics + QStringLiteral("/a?b.txt"), "BBBB");
    runSending({QStringLiteral("Pics/a?b.txt")});
    testsupport::writeFile(pics + QStringLiteral("/a:b.txt"), "AAAA");
    runSending({QStringLiteral("Pics/a_b (2).txt")});
    EXPECT_EQ(stored(profile.id).numberedNames,
              (QHash<QString, QString>{{QStringLiteral("Pics/a:b.txt"), QStringLiteral("Pics/a_b (2).txt")}}));
    runSending({});

    // "c:d.txt" changes while it is sent, so only "c?d.txt" is confirmed, under
    // its numbered name; the next run sends "c:d.txt" alone, and under its own.
    testsupport::writeFile(pics + QStringLiteral("/c:d.txt"), "DDDD");
    testsupport::writeFile(pics + QStringLiteral("/c?d.txt"), "EEEE");
    device->duringUpload = [&pics](const UploadFile &file) {
        if (file.relativePath == QStringLiteral("Pics/c:d.txt")) testsupport::writeFile(pics + QStringLiteral("/c:d.txt"), "DDDDD");
    };
    runSending({QStringLiteral("Pics/c:d.txt"), QStringLiteral("Pics/c_d (2).txt")});
    device->duringUpload = nullptr;
    runSending({QStringLiteral("Pics/c:d.txt")});
    runSending({});
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
}

TEST_F(SyncFixture, AFileWithNoFreeNameOnTheDeviceIsLeftOutNamingTheFileItMeets) {
    // x:.txt and x?.txt meet as x_.txt, and every numbered form of it is a
    // name of its own of another file.
    QStringList names{QStringLiteral("x:.txt"), QStringLiteral("x?.txt")};
    for (int i = 2; i <= 20; ++i) names << QStringLiteral("x_ (%1).txt").arg(i);
    for (const QString &name : names) testsupport::writeFile(dir.file(QStringLiteral("Pics/") + name), "same");
    const SyncConfig profile = folderProfile(dir.file(QStringLiteral("Pics")));
    addProfiles({profile});
    runToEnd(profile);

    QStringList sent = names;
    sent.removeAll(QStringLiteral("x?.txt"));
    for (QString &name : sent) name.prepend(QStringLiteral("Pics/"));
    QStringList uploaded = uploadedKeys(*device);
    uploaded.sort();
    sent.sort();
    EXPECT_EQ(uploaded, sent);
    EXPECT_TRUE(h.dialogs->notes.contains(
        QStringLiteral("Sync left out \u201cPics/x?.txt\u201d: on the device it takes the same name as "
                       "\u201cPics/x:.txt\u201d, and every numbered name for it is taken.")))
        << h.dialogs->notes.join('\n').toStdString();
    EXPECT_EQ(h.dialogs->notes.last(),
              QStringLiteral("Sync finished: 20 of 21 files in sync \u00b7 1 would take another file's name on %1.")
                  .arg(office.deviceName()));
    EXPECT_EQ(syncRow()->status, TransferStatus::failed);
    const SyncCheckpoint after = stored(profile.id);
    EXPECT_EQ(after.confirmedFiles.size(), 20u);
    for (const auto &[key, size] : after.confirmedFiles) EXPECT_NE(key, QStringLiteral("Pics/x?.txt"));
}

SyncNameSource sourceAt(const QString &path) {
    return {path, path, path.section(QLatin1Char('/'), -1), std::nullopt};
}

// A file that joins the source during a run is fitted in among the paths
// given before it as the planned ones are among each other: a path that is a
// folder of another file is numbered, and a file whose folder is another
// file's path keeps out of the way, since no numbered name moves it.
TEST(SyncNamePlanJoiners, AJoiningFileMeetsEveryPathGivenBeforeItFoldersIncluded) {
    const auto leftOut = [](const QString &file, const QString &over) {
        return QStringLiteral("Sync left out \u201c%1\u201d: on the device one of its folders takes the name of "
                              "\u201c%2\u201d, and every numbered name for it is taken.")
            .arg(file, over);
    };
    // What each file is told: "" for its own path, else its numbered path or why it is left out.
    const struct {
        const char *name;
        QStringList planned;
        QList<std::pair<QString, QString>> joining; // in the order they join
        QList<std::pair<QString, QString>> plannedOutcome = {};
    } cases[] = {
        {"under a planned file", {"A/x"}, {{"A/x/y", leftOut("A/x/y", "A/x")}, {"A/x/y/z", leftOut("A/x/y/z", "A/x")}}},
        {"at a planned folder", {"A/x/y"}, {{"A/x", "A/x (2)"}}},
        {"beside a planned file", {"A/x"}, {{"A/xy/z", ""}, {"A/x.d/z", ""}}},
        {"under another joiner", {}, {{"A/x", ""}, {"A/x/y", leftOut("A/x/y", "A/x")}}},
        {"at another joiner's folder", {}, {{"A/x/y", ""}, {"A/x", "A/x (2)"}}},
        {"under a numbered file", {"A/x:y", "A/x?y"}, {{"A/x_y (2)/z", leftOut("A/x_y (2)/z", "A/x?y")}}},
        {"planned together, the file at the folder is numbered",
         {"A/x", "A/x/y"}, {}, {{"A/x", "A/x (2)"}, {"A/x/y", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SyncNameSource> planned;
        for (const QString &path : c.planned) planned.append(sourceAt(path));
        SyncNamePlan plan(planned);
        const auto outcome = [&plan](const QString &path) {
            const SyncSentName sent = plan.nameFor(sourceAt(path));
            return !sent.refusal.isEmpty() ? sent.refusal : sent.numberedPath.value_or(QString());
        };
        for (const auto &[path, expected] : c.plannedOutcome) EXPECT_EQ(outcome(path), expected) << path.toStdString();
        for (const auto &[path, expected] : c.joining) EXPECT_EQ(outcome(path), expected) << path.toStdString();
    }
}

} // namespace
