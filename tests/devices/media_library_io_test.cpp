/*
 * Tests MacPhotosLibrary against a FakeHostChannel on photosChannel. Each test scripts the host's
 * answer, runs one library coroutine to completion with run, and checks both the result and the
 * exact method and argument map that reached the host. The fixture shares one MethodChannels
 * between the library and the fake host, and records every URL the library hands to its opener.
 * The tests cover host failures, access texts, argument maps, count keys, strict parsing of page
 * items, path caching, type-strict single answers and openSettings.
 */
#include "app/devices/media_library_io.h"
#include "platform/channels.h"
#include "tests/devices/fake_host.h"
#include "tests/support/test_support.h"

#include <QTimeZone>

using namespace quaylet;
using platform::ChannelReply;
using platform::MethodCall;
using testsupport::FakeHostChannel;
using testsupport::run;

namespace {

// `channels` must be declared before `library`, which is built from it, and before any
// FakeHostChannel a test adds to it.
struct LibraryFixture : ::testing::Test {
    platform::MethodChannels channels;
    QList<QUrl> opened;
    // The opener stub appends each URL it receives to `opened` and returns false. The last
    // argument is the folder that openSettings passes to the opener.
    MacPhotosLibrary library{channels, [this](const QUrl &url) { opened.append(url); return false; },
                             QUrl::fromLocalFile("/home/u/Pictures")};
};

// Builds a well-formed page item. Each override replaces its key, and an override whose text is
// "<absent>" removes the key instead: item({{"modified", "<absent>"}}) has no "modified" entry. A
// null QVariant override stores a null value rather than removing the key.
QVariantMap item(QVariantMap overrides = {}) {
    QVariantMap map{{"id", "a1"},        {"video", false},   {"created", qint64(1700000000000)},
                    {"modified", qint64(1700000500000)}, {"duration", qint64(0)}, {"width", qint64(4032)},
                    {"height", qint64(3024)}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (it.value().toString() == "<absent>") {
            map.remove(it.key());
        } else {
            map.insert(it.key(), it.value());
        }
    }
    return map;
}

} // namespace

// Every way the host can fail a call gives each operation its neutral result.
TEST_F(LibraryFixture, EveryFailureGivesNeutralResults) {
    // Each installer either leaves `host` null, so no handler is registered, or puts a heap
    // FakeHostChannel in it whose answer fails in one way.
    const std::vector<std::pair<const char *, std::function<void(FakeHostChannel *&)>>> failures = {
        {"no handler", [](FakeHostChannel *&) {}},
        {"channel error",
         [this](FakeHostChannel *&host) {
             host = new FakeHostChannel(channels, photosChannel);
             host->answer = [](const MethodCall &) { return ChannelReply::error("photos", "broken"); };
         }},
        {"not implemented",
         [this](FakeHostChannel *&host) {
             host = new FakeHostChannel(channels, photosChannel);
             host->answer = [](const MethodCall &) { return ChannelReply::notImplemented(); };
         }},
    };
    for (const auto &[name, install] : failures) {
        SCOPED_TRACE(name);
        FakeHostChannel *host = nullptr;
        // `host` is passed by reference so the installer can hand back the channel it created.
        install(host);
        EXPECT_EQ(run(library.access()), MediaAccess::unsupported);
        EXPECT_EQ(run(library.request()), MediaAccess::unsupported);
        EXPECT_FALSE(run(library.hasAlbum()));
        EXPECT_EQ(run(library.count()), 0);
        EXPECT_EQ(run(library.count(true, MediaKind::video)), 0);
        EXPECT_TRUE(run(library.page(false, std::nullopt, 0, 100)).isEmpty());
        EXPECT_EQ(run(library.localPath("a1")), std::nullopt);
        EXPECT_EQ(run(library.displayName("a1")), std::nullopt);
        EXPECT_EQ(run(library.thumbnail("a1")), std::nullopt);
        // Deleting the fake unregisters its handler, so the next failure mode starts from a clean
        // channel; for "no handler" this deletes a null pointer.
        delete host;
    }
}

TEST_F(LibraryFixture, AccessTextsMapExactly) {
    FakeHostChannel host(channels, photosChannel);
    // Only the exact lowercase texts map to states, with "denied" becoming blocked. A different
    // case, a number or a null answer all give unsupported.
    const std::vector<std::pair<QVariant, MediaAccess>> cases = {
        {"granted", MediaAccess::granted},       {"limited", MediaAccess::limited},
        {"denied", MediaAccess::blocked},        {"unknown", MediaAccess::unknown},
        {"restricted", MediaAccess::unsupported}, {"Granted", MediaAccess::unsupported},
        {qint64(3), MediaAccess::unsupported},    {QVariant(), MediaAccess::unsupported},
    };
    for (const auto &[answer, expected] : cases) {
        SCOPED_TRACE(answer.toString().toStdString());
        host.answerWith(answer);
        EXPECT_EQ(run(library.access()), expected);
        EXPECT_EQ(run(library.request()), expected);
    }
    // Each case makes two calls, access then request, so the first two recorded methods show that
    // access sends "status" and request sends "request".
    ASSERT_EQ(host.calls.size(), 2 * int(cases.size()));
    EXPECT_EQ(host.calls[0].method, "status");
    EXPECT_EQ(host.calls[1].method, "request");
}

TEST_F(LibraryFixture, PageAndCountsSendExactArgumentMaps) {
    FakeHostChannel host(channels, photosChannel);
    host.answerWith(QVariantList{});
    struct Case {
        std::function<void()> act;
        QString method;
        QVariantMap arguments;
    };
    // Page offsets are page index times limit, for example page 2 with limit 100 gives offset 200.
    // "videos" is sent only when a kind is given, true for video and false for image, and "album"
    // only when it is true. counts sends only "album" and ignores the kind, so count(false, image)
    // sends an empty map.
    const std::vector<Case> cases = {
        {[&] { run(library.page(false, MediaKind::video, 2, 100)); }, "page",
         {{"offset", qint64(200)}, {"limit", qint64(100)}, {"videos", true}}},
        {[&] { run(library.page(true, std::nullopt, 0, 100)); }, "page",
         {{"offset", qint64(0)}, {"limit", qint64(100)}, {"album", true}}},
        {[&] { run(library.page(true, MediaKind::image, 1, 50)); }, "page",
         {{"offset", qint64(50)}, {"limit", qint64(50)}, {"videos", false}, {"album", true}}},
        {[&] { run(library.count(true)); }, "counts", {{"album", true}}},
        {[&] { run(library.count(false, MediaKind::image)); }, "counts", {}},
        {[&] { run(library.thumbnail("x9")); }, "thumbnail", {{"id", "x9"}, {"size", qint64(220)}}},
        {[&] { run(library.displayName("x9")); }, "name", {{"id", "x9"}}},
    };
    for (const auto &c : cases) {
        // Cleared so that each case sees only the single call it made.
        host.calls.clear();
        c.act();
        ASSERT_EQ(host.calls.size(), 1);
        EXPECT_EQ(host.calls[0].method, c.method);
        // The type check makes sure an empty map is sent as a map and not as a null variant.
        EXPECT_EQ(host.calls[0].arguments.typeId(), QMetaType::QVariantMap) << c.method.toStdString();
        EXPECT_EQ(host.calls[0].arguments.toMap(), c.arguments) << c.method.toStdString();
    }
}

// count reads "all" when no kind is given, "videos" for video and "images" for image, whether or
// not the album flag is set.
TEST_F(LibraryFixture, CountReadsTheKeyOfTheAskedKind) {
    FakeHostChannel host(channels, photosChannel);
    host.answerWith(QVariantMap{{"all", qint64(7)}, {"videos", qint64(2)}, {"images", qint64(5)}});
    EXPECT_EQ(run(library.count()), 7);
    EXPECT_EQ(run(library.count(false, MediaKind::video)), 2);
    EXPECT_EQ(run(library.count(true, MediaKind::image)), 5);

    // The value must be an integer under the chosen key. A null answer, a missing key, a fraction,
    // text or a list each give 0 rather than a conversion.
    const std::vector<std::pair<const char *, QVariant>> zeroes = {
        {"null answer", QVariant()},
        {"key absent", QVariantMap{{"videos", qint64(2)}}},
        {"fraction", QVariantMap{{"all", 7.5}}},
        {"text", QVariantMap{{"all", "7"}}},
        {"list answer", QVariantList{qint64(7)}},
    };
    for (const auto &[name, answer] : zeroes) {
        host.answerWith(answer);
        EXPECT_EQ(run(library.count()), 0) << name;
    }
}

TEST_F(LibraryFixture, PageItemsAreReadWithTheirDefaults) {
    FakeHostChannel host(channels, photosChannel);
    // Four entries yield three items, because the element that is not a map is skipped while its
    // neighbours are kept. A numeric id is read as text ("42").
    host.answerWith(QVariantList{
        item(),
        "not a map",
        item({{"id", qint64(42)}, {"video", true}, {"modified", "<absent>"}, {"duration", qint64(61500)}}),
        item({{"id", "<absent>"}, {"video", "true"}, {"created", "<absent>"}, {"modified", "<absent>"},
              {"width", "<absent>"}, {"height", QVariant()}}),
    });
    const auto page = run(library.page(false, std::nullopt, 0, 100));
    ASSERT_EQ(page.size(), 3);

    EXPECT_EQ(page[0].id, "a1");
    EXPECT_EQ(page[0].kind, MediaKind::image);
    EXPECT_EQ(page[0].created.toMSecsSinceEpoch(), 1700000000000);
    // Creation times come back in local time, built from milliseconds since the epoch.
    EXPECT_EQ(page[0].created.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(page[0].modified.toMSecsSinceEpoch(), 1700000500000);
    EXPECT_EQ(page[0].width, 4032);
    EXPECT_EQ(page[0].height, 3024);
    EXPECT_EQ(page[0].duration.count(), 0);

    EXPECT_EQ(page[1].id, "42");
    EXPECT_EQ(page[1].kind, MediaKind::video);
    // A missing "modified" takes the value of "created".
    EXPECT_EQ(page[1].modified, page[1].created);
    EXPECT_EQ(page[1].duration.count(), 61500);

    // The text "true" for "video" does not count, so the item stays an image.
    EXPECT_EQ(page[2].kind, MediaKind::image) << "only a boolean true makes a video";
    // With both times absent, both are the epoch (0 ms). An absent width and a null height both
    // read as 0.
    EXPECT_EQ(page[2].created.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(page[2].modified.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(page[2].width, 0);
    EXPECT_EQ(page[2].height, 0);

    // Minus 8,640,000,000,000,000 ms is still accepted, while one millisecond past the positive
    // bound in the next test rejects the page.
    host.answerWith(QVariantList{item({{"created", qint64(-8'640'000'000'000'000)}})});
    EXPECT_EQ(run(library.page(false, std::nullopt, 0, 100)).size(), 1) << "the edge of the range still holds";
}

// One faulty item, or an answer of the wrong type, empties the whole page.
TEST_F(LibraryFixture, AnswersOfTheWrongTypeEmptyThePage) {
    FakeHostChannel host(channels, photosChannel);
    // Unlike a missing key, a present value of the wrong type or out of range rejects the page.
    // This includes a fraction, text where a number is expected, a boolean time, an out-of-range
    // time and an unsigned value too large for the field. Any answer that is not a list also
    // rejects it.
    const std::vector<std::pair<const char *, QVariant>> cases = {
        {"fractional duration", QVariantList{item(), item({{"duration", 1500.5}})}},
        {"text width", QVariantList{item({{"width", "4032"}}), item()}},
        {"boolean created", QVariantList{item({{"created", true}})}},
        {"time beyond range", QVariantList{item({{"created", qint64(8'640'000'000'000'001)}})}},
        {"modified beyond range", QVariantList{item({{"modified", std::numeric_limits<qint64>::min()}})}},
        {"unsigned overflow", QVariantList{item({{"height", std::numeric_limits<quint64>::max()}})}},
        {"map answer", QVariant(item())},
        {"text answer", QVariant("[]")},
        {"null answer", QVariant()},
    };
    for (const auto &[name, answer] : cases) {
        host.answerWith(answer);
        EXPECT_TRUE(run(library.page(false, std::nullopt, 0, 100)).isEmpty()) << name;
    }
}

TEST_F(LibraryFixture, LocalPathIsCachedOnlyForAPath) {
    FakeHostChannel host(channels, photosChannel);
    host.answerWith("/home/u/Pictures/a.jpg");
    // A successful non-empty path is cached per id, so the second call for "a" returns the first
    // path even though the host now answers differently, and only one export is sent.
    EXPECT_EQ(run(library.localPath("a")), "/home/u/Pictures/a.jpg");
    host.answerWith("/elsewhere.jpg");
    EXPECT_EQ(run(library.localPath("a")), "/home/u/Pictures/a.jpg");
    EXPECT_EQ(host.countOf("export"), 1);

    // None of these answers gives a path, and none is cached, so each of the two calls sends its
    // own export.
    const std::vector<std::pair<const char *, ChannelReply>> uncached = {
        {"null", ChannelReply::success()},
        {"empty", ChannelReply::success(QString())},
        {"bytes", ChannelReply::success(QByteArray("/x"))},
        {"error", ChannelReply::error("photos", "broken")},
    };
    for (const auto &[name, reply] : uncached) {
        SCOPED_TRACE(name);
        // Cleared so that countOf counts only the two exports of this mode.
        host.calls.clear();
        host.answer = [reply](const MethodCall &) { return reply; };
        EXPECT_EQ(run(library.localPath("b")), std::nullopt);
        EXPECT_EQ(run(library.localPath("b")), std::nullopt);
        EXPECT_EQ(host.countOf("export"), 2);
    }
    host.answerWith("/home/u/Pictures/b.jpg");
    EXPECT_EQ(run(library.localPath("b")), "/home/u/Pictures/b.jpg");
    // After the failures, a real path for "b" is still accepted, and the export request carries
    // only the id.
    EXPECT_EQ(host.calls.back().arguments.toMap(), (QVariantMap{{"id", "b"}}));
}

// Each single-value answer is read only as its own type. A name must be a non-empty string, and a
// thumbnail must be a byte array, so a string with the same bytes gives nullopt. The album check
// needs a boolean true, and the text "true" or the number 1 gives false.
TEST_F(LibraryFixture, NamesThumbnailsAndAlbumReadOnlyTheirOwnType) {
    FakeHostChannel host(channels, photosChannel);
    host.answerWith("IMG_0001.HEIC");
    EXPECT_EQ(run(library.displayName("a")), "IMG_0001.HEIC");
    host.answerWith(QString());
    EXPECT_EQ(run(library.displayName("a")), std::nullopt);

    host.answerWith(QByteArray("\xff\xd8\xff", 3));
    EXPECT_EQ(run(library.thumbnail("a")), QByteArray("\xff\xd8\xff", 3));
    host.answerWith("\xff\xd8");
    EXPECT_EQ(run(library.thumbnail("a")), std::nullopt);

    host.answerWith(true);
    EXPECT_TRUE(run(library.hasAlbum()));
    for (const QVariant &answer : {QVariant(), QVariant("true"), QVariant(qint64(1))}) {
        host.answerWith(answer);
        EXPECT_FALSE(run(library.hasAlbum()));
    }
}

TEST_F(LibraryFixture, OpenSettingsOpensTheLibraryFolder) {
    // The opener returning false does not make openSettings throw. The only effect checked is the
    // single URL recorded.
    run(library.openSettings());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile("/home/u/Pictures")});

    // An exception from the opener passes through openSettings to the caller. The folder here is
    // an empty URL.
    MacPhotosLibrary failing(channels, [](const QUrl &) -> bool { throw std::runtime_error("no opener"); }, {});
    EXPECT_THROW(run(failing.openSettings()), std::runtime_error);
}
