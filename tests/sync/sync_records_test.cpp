/*
 * Tests for the sync profile, the stored checkpoint and the time helpers. SyncConfig is parsed
 * from JSON, written back in a fixed key order and titled from its folder path. A SyncCheckpoint
 * turns into one JSON text and back, is saved to and loaded from a Preferences store under one key
 * per profile, and can be saved through a kept SyncCheckpointText that must always match a fresh
 * encoding. The tests also cover how a load treats bad fields and repeated keys, and how a
 * pre-cursor checkpoint gets its offset back.
 */
#include "app/transfer/iso_time.h"
#include "app/transfer/sync_checkpoint.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <functional>

using namespace quaylet;
using json = nlohmann::ordered_json;

// A profile needs a non-empty string id, a known source and a string peerId; a folder source also
// needs a non-empty folderPath, and anything other than a JSON object is refused.
TEST(SyncConfig, FromJsonAcceptsOnlyWellFormedProfiles) {
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        {R"({"id":"a","source":"gallery","peerId":"p"})", true},
        {R"({"id":"a","source":"folder","peerId":"p","folderPath":"/x"})", true},
        {R"({"id":"a","source":"folder","peerId":"p","folderPath":""})", false},
        {R"({"id":"a","source":"folder","peerId":"p"})", false},
        {R"({"id":"a","source":"cloud","peerId":"p"})", false},
        {R"({"id":"","source":"gallery","peerId":"p"})", false},
        {R"({"id":"a","source":"gallery","peerId":7})", false},
        {R"({"id":"a","source":"gallery"})", false},
        {R"(["id","a"])", false},
        {R"("gallery")", false},
    };
    for (const auto &c : cases) {
        // Only whether parsing gave a value is compared; the text is streamed so a failing case
        // names itself.
        EXPECT_EQ(SyncConfig::fromJson(json::parse(c.text)).has_value(), c.valid) << c.text;
    }
}

TEST(SyncConfig, GalleryKeepsATextFolderPathAndWritesItBack) {
    // The input's key order is shuffled and has an unknown key, so the output shows both the fixed
    // order id, source, peerId, folderPath and that unknown keys are dropped.
    const auto config = SyncConfig::fromJson(json::parse(R"({"peerId":"p","source":"gallery","id":"a","folderPath":"/x","extra":1})"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->toJson().dump(), R"({"id":"a","source":"gallery","peerId":"p","folderPath":"/x"})");
    // For a gallery profile, a folderPath that is not a string is dropped and the profile still
    // loads.
    const auto noPath = SyncConfig::fromJson(json::parse(R"({"id":"a","source":"gallery","peerId":"p","folderPath":5})"));
    ASSERT_TRUE(noPath);
    EXPECT_EQ(noPath->toJson().dump(), R"({"id":"a","source":"gallery","peerId":"p"})");
}

// The title is the last segment after either slash or backslash, ignoring a trailing separator; a
// root path or no path gives "Folder", and a gallery profile ignores its path.
TEST(SyncConfig, TitleIsTheLastPathSegment) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QString("/Volumes/Media/Pictures/"), "Pictures"},
        {QString("C:\\Work\\Pictures"), "Pictures"},
        {QString("/"), "Folder"},
        {std::nullopt, "Folder"},
        {QString("plain"), "plain"},
    };
    for (const auto &[path, title] : cases) {
        // The aggregate takes id, source, peerId and folderPath in that order; the outer
        // parentheses keep the braces' commas out of the macro's argument list.
        EXPECT_EQ((SyncConfig{"a", SyncSource::folder, "p", path}.title()), title);
    }
    EXPECT_EQ((SyncConfig{"a", SyncSource::gallery, "p", QString("/x/y")}.title()), "Photos/Gallery");
}

TEST(SyncCheckpoint, StoredFormHasExactKeysOrderAndTimes) {
    SyncCheckpoint c;
    // A default checkpoint stores null times, state "ready", zero offsets and an empty
    // confirmedFiles object, with no numberedNames key.
    EXPECT_EQ(c.storedText(),
              R"({"startedAt":null,"stoppedAt":null,"currentFile":null,"state":"ready","nextOffset":0,)"
              R"("verificationOffset":0,"resumeBoundary":0,"verifyingPrefix":false,"confirmedFiles":{}})");

    // Times are microseconds: 123'000 leaves no sub-millisecond part and prints three fraction
    // digits, while 123'456 prints all six.
    c.startedAt = 1'700'000'000'123'000;
    c.stoppedAt = 1'700'000'000'123'456;
    c.currentFile = "a \"b\".jpg";
    c.state = "paused";
    c.nextOffset = 3;
    c.verificationOffset = 1;
    c.resumeBoundary = 2;
    c.verifyingPrefix = true;
    // Entries keep insertion order ("z" before "a"), and 5'000'000'000 checks that sizes beyond 32
    // bits survive.
    c.confirmedFiles = {{"z", 10}, {"a", 5'000'000'000}};
    EXPECT_EQ(c.storedText(),
              R"({"startedAt":"2023-11-14T22:13:20.123Z","stoppedAt":"2023-11-14T22:13:20.123456Z",)"
              R"("currentFile":"a \"b\".jpg","state":"paused","nextOffset":3,"verificationOffset":1,)"
              R"("resumeBoundary":2,"verifyingPrefix":true,"confirmedFiles":{"z":10,"a":5000000000}})");
    EXPECT_EQ(SyncCheckpoint::fromStoredText(c.storedText()), c);

    // Numbered names come last, only when there are any, by key.
    c.numberedNames = {{"z", "z (2)"}, {"a", "a \"b\" (3).jpg"}};
    EXPECT_TRUE(c.storedText().endsWith(
        R"x("confirmedFiles":{"z":10,"a":5000000000},"numberedNames":{"a":"a \"b\" (3).jpg","z":"z (2)"}})x"))
        << c.storedText().toStdString();
    EXPECT_EQ(SyncCheckpoint::fromStoredText(c.storedText()), c);
    // One non-string value in numberedNames discards the whole map, not just that entry.
    EXPECT_TRUE(SyncCheckpoint::fromStoredText(R"({"numberedNames":{"a":"b","c":3}})").numberedNames.isEmpty());
}

TEST(SyncCheckpoint, LoadStopsQuietlyAtTheFirstBadField) {
    // The load reads fields in order and stops at "state":7, so startedAt and currentFile are kept
    // while state and nextOffset keep their defaults.
    const auto partial = SyncCheckpoint::fromStoredText(
        R"({"startedAt":"2023-11-14T22:13:20.000Z","stoppedAt":null,"currentFile":"x","state":7,"nextOffset":9})");
    EXPECT_EQ(partial.startedAt, 1'700'000'000'000'000);
    EXPECT_EQ(partial.currentFile, QString("x"));
    EXPECT_EQ(partial.state, "ready");
    EXPECT_EQ(partial.nextOffset, 0);

    // A fractional offset is truncated (4.7 becomes 4), but one string size in confirmedFiles
    // leaves the whole list empty.
    const auto badConfirmed = SyncCheckpoint::fromStoredText(R"({"nextOffset":4.7,"confirmedFiles":{"a":1,"b":"2"}})");
    EXPECT_EQ(badConfirmed.nextOffset, 4);
    EXPECT_TRUE(badConfirmed.confirmedFiles.empty());

    // Text that is not JSON gives a default checkpoint, and an unreadable time gives no time.
    EXPECT_EQ(SyncCheckpoint::fromStoredText("not json"), SyncCheckpoint{});
    EXPECT_EQ(SyncCheckpoint::fromStoredText(R"({"startedAt":"yesterday"})").startedAt, std::nullopt);
}

TEST(SyncCheckpoint, KeysGivenTwiceKeepTheirLastValueAndNeverFailTheLoad) {
    using Confirmed = std::vector<std::pair<QString, qint64>>;
    // A second confirmedFiles key replaces the first; a repeated name inside one object updates
    // its value in place, keeping its first position; a later null clears the list.
    const std::pair<const char *, Confirmed> cases[] = {
        {R"({"confirmedFiles":{"a":1},"confirmedFiles":{"b":2}})", {{"b", 2}}},
        {R"({"confirmedFiles":{"a":1,"b":2,"a":3}})", {{"a", 3}, {"b", 2}}},
        {R"({"confirmedFiles":{"a":1},"confirmedFiles":null})", {}},
    };
    for (const auto &[stored, confirmed] : cases) {
        EXPECT_EQ(SyncCheckpoint::fromStoredText(QString::fromUtf8(stored)).confirmedFiles, confirmed) << stored;
    }
}

// The same steps run against an in-memory store and an SQLite store; each store is then made to
// refuse writes to check how a failed save is reported.
TEST(SyncCheckpoint, SaveWritesOneKeyAndReportsARefusal) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    platform::MemoryPreferences memory;
    platform::SqlitePreferences sqlite(path);
    struct Store {
        const char *what;
        platform::Preferences &preferences;
        std::function<void()> refuse;
    };
    const Store stores[] = {
        {"in memory", memory, [&memory] { memory.setRefuseWrites(true); }},
        {"SQLite, written on its own thread", sqlite,
         [&path] {
             // A separate connection adds a trigger that aborts any UPDATE of the preferences
             // table, so rewriting the key saved earlier fails.
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'no'); END;",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Store &store : stores) {
        SCOPED_TRACE(store.what);
        platform::Preferences &prefs = store.preferences;
        prefs.setString("other", "kept");
        SyncCheckpoint c;
        c.nextOffset = 5;
        c.save(prefs, "p1").waitForFinished();
        EXPECT_EQ(SyncCheckpoint::load(prefs, "p1").nextOffset, 5);
        // The checkpoint lives under one key, "sync_checkpoint_" plus the profile id, and leaves
        // other keys alone.
        EXPECT_EQ(prefs.keys(), QStringList({"other", "sync_checkpoint_p1"}));
        EXPECT_EQ(SyncCheckpoint::load(prefs, "none"), SyncCheckpoint{});

        store.refuse();
        c.nextOffset = 6;
        // The refusal comes back through the future: waitForFinished rethrows the FileSystemError,
        // whose message names the key.
        QFuture<qint64> refused = c.save(prefs, "p1");
        try {
            refused.waitForFinished();
            ADD_FAILURE() << "a refused save succeeded";
        } catch (const platform::FileSystemError &e) {
            EXPECT_TRUE(e.message().startsWith("Could not save the preference sync_checkpoint_p1")) << e.what();
        }
        // A refused save leaves the earlier value in place.
        EXPECT_EQ(SyncCheckpoint::load(prefs, "p1").nextOffset, 5);
    }
}

// A run saves through one kept text, save after save; each save must write
// exactly what the checkpoint's own encoding gives.
TEST(SyncCheckpoint, AKeptTextWritesWhatTheCheckpointItselfGivesSaveAfterSave) {
    using Step = std::function<void(SyncCheckpoint &, SyncCheckpointText &)>;
    // Appending needs no notice to the kept text, while changing an existing entry's size in place
    // is reported with changed(index).
    const auto append = [](QString name, qint64 size) -> Step {
        return [name, size](SyncCheckpoint &c, SyncCheckpointText &) { c.confirmedFiles.emplace_back(name, size); };
    };
    const auto resize = [](std::size_t index, qint64 size) -> Step {
        return [index, size](SyncCheckpoint &c, SyncCheckpointText &text) {
            c.confirmedFiles[index].second = size;
            text.changed(index);
        };
    };
    // The cases cover text that needs escaping (quotes, backslash, non-ASCII, a control
    // character), in-place resizes early and last, and a list replaced by a shorter one without
    // any notice.
    const std::pair<const char *, std::vector<Step>> cases[] = {
        {"nothing confirmed", {}},
        {"files added one save at a time",
         {append("a.jpg", 1), append("Pics/\"quoted\" \\ back.jpg", 2), append(QString::fromUtf8("r\xc3\xa9sum\xc3\xa9 \xf0\x9f\x93\xb7"), 3),
          append(QString(QChar(0x1f)) + "control", 4)}},
        {"an early entry changes size", {append("a", 1), append("b", 2), resize(0, 10), append("c", 3)}},
        {"the last entry changes size", {append("a", 1), append("b", 2), resize(1, 20)}},
        {"a fresh list of fewer entries", {append("a", 1), append("b", 2), [](SyncCheckpoint &c, SyncCheckpointText &) {
             c.confirmedFiles = {{"z", 26}};
         }}},
    };
    for (const auto &[name, steps] : cases) {
        SCOPED_TRACE(name);
        platform::MemoryPreferences prefs;
        SyncCheckpoint c;
        c.state = "running";
        SyncCheckpointText text;
        // A first save before any step gives the kept text a starting point that later saves build
        // on.
        c.save(prefs, "p", text).waitForFinished();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i](c, text);
            c.nextOffset = qint64(i + 1);
            c.save(prefs, "p", text).waitForFinished();
            // After every save the stored string must equal a full fresh encoding of the
            // checkpoint.
            ASSERT_EQ(prefs.getString(SyncCheckpoint::key("p")), c.storedText()) << "after step " << i;
        }
        EXPECT_EQ(SyncCheckpoint::load(prefs, "p"), c);
    }
}

// With 37 confirmed files and offset 0, the cursor becomes 37; a "complete" checkpoint and a
// nonzero offset (2) are left as they are.
TEST(SyncCheckpoint, RestoreLegacyCursor) {
    SyncCheckpoint c;
    for (int i = 0; i < 37; ++i) c.confirmedFiles.emplace_back(QString::number(i), i);
    SyncCheckpoint complete = c;
    complete.state = "complete";
    complete.restoreLegacyCursor();
    EXPECT_EQ(complete.nextOffset, 0);
    c.restoreLegacyCursor();
    EXPECT_EQ(c.nextOffset, 37);
    c.nextOffset = 2;
    c.restoreLegacyCursor();
    EXPECT_EQ(c.nextOffset, 2);
}

// parseIsoTime gives microseconds: a +02:00 offset is moved back to UTC, a space may replace the
// T, a seventh fraction digit is dropped (0000015 gives 1), and an impossible day is refused;
// formatIsoUtc widens to six fraction digits only when there is a sub-millisecond part.
TEST(IsoTime, ParsesTheCommonFormsAndRejectsOthers) {
    EXPECT_EQ(parseIsoTime("2099-01-01T00:00:00.000Z"), 4'070'908'800'000'000);
    EXPECT_EQ(parseIsoTime("2099-01-01T02:00:00+02:00"), 4'070'908'800'000'000);
    EXPECT_EQ(parseIsoTime("2099-01-01 00:00:00.0000015Z"), 4'070'908'800'000'001);
    EXPECT_EQ(parseIsoTime("2023-02-30T00:00:00Z"), std::nullopt);
    EXPECT_EQ(parseIsoTime("soon"), std::nullopt);
    EXPECT_EQ(formatIsoUtc(4'070'908'800'000'000), "2099-01-01T00:00:00.000Z");
    EXPECT_EQ(formatIsoUtc(4'070'908'800'000'007), "2099-01-01T00:00:00.000007Z");
}
