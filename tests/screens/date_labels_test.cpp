/*
 * Tests the date, time and media labels: timestamps relative to a given now, locale date patterns
 * and the detail lines for photos, videos and media filters. The BerlinTime fixture sets the
 * process time zone through TZ before each test and puts it back after, so that Qt::LocalTime
 * means Berlin time and the daylight saving nights of 2024 can be crossed on purpose. The media
 * filter test does not rely on the time zone and runs without the fixture.
 */
#include "app/devices/media_library.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/formatters.h"
#include "app/screens/media_filter.h"
#include "tests/support/test_support.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

using namespace quaylet;
using namespace std::chrono;

namespace {

// Local time is Berlin's for these tests: its clocks went forward in the night
// to 2024-03-31 and back in the night to 2024-10-27.
class BerlinTime : public ::testing::Test {
protected:
    // tzset makes the C library read TZ again, so local time follows the new value from this
    // point.
    void SetUp() override {
        const char *old = std::getenv("TZ");
        if (old) saved_ = old;
        hadTz_ = old != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    // Puts back the old TZ value, or removes TZ if there was none, then calls tzset so later tests
    // see the original zone.
    void TearDown() override {
        if (hadTz_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
    static QDateTime local(int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    }

    // Each test gets its own English catalogue for the labels to be formatted in.
    std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QStringLiteral("en"));

private:
    std::string saved_;
    bool hadTz_ = false;
};

// "Today" and "Yesterday" follow calendar days, not 24-hour spans. For example, 2024-03-30 00:30
// against 2024-03-31 23:45 is nearly two days apart by the clock, yet it is the previous date and
// so still reads "Yesterday". A time after now, or more than one day back, gets the date form.
TEST_F(BerlinTime, TimestampsCountCalendarDaysAcrossDaylightSavingNights) {
    const struct {
        QDateTime time, now;
        const char *expected;
    } cases[] = {
        {local(2024, 1, 5, 14, 5), local(2024, 1, 5, 23, 59), "Today 14:05"},
        {local(2024, 1, 4, 23, 59), local(2024, 1, 5, 0, 1), "Yesterday 23:59"},
        {local(2024, 1, 3, 14, 5), local(2024, 1, 5, 9, 0), "Jan 3, 14:05"},
        {local(2024, 1, 6, 8, 0), local(2024, 1, 5, 9, 0), "Jan 6, 08:00"}, // tomorrow
        {local(2025, 2, 1, 10, 30), local(2024, 1, 5, 9, 0), "Feb 1, 10:30"},
        // Less than 24 hours but the day before, over the night the clocks went forward.
        {local(2024, 3, 30, 23, 30), local(2024, 3, 31, 0, 15), "Yesterday 23:30"},
        {local(2024, 3, 30, 0, 30), local(2024, 3, 31, 23, 45), "Yesterday 00:30"},
        // The 25-hour night the clocks went back.
        {local(2024, 10, 26, 0, 10), local(2024, 10, 27, 23, 50), "Yesterday 00:10"},
        {local(2024, 10, 27, 0, 10), local(2024, 10, 27, 23, 50), "Today 00:10"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatTimestamp(c.time, *english, c.now), QString::fromUtf8(c.expected)) << c.expected;
    }
    // A time given in UTC is shown in local time: 22:30 UTC is 23:30 in Berlin in winter.
    EXPECT_EQ(formatTimestamp(QDateTime(QDate(2024, 1, 5), QTime(22, 30), Qt::UTC), *english,
                              local(2024, 1, 5, 23, 59)),
              "Today 23:30");
}

// The locale decides the pattern and its digits: "de" gives "5. Jan." and "ar" gives Arabic-Indic
// digits.
TEST_F(BerlinTime, DatePatternsFollowTheCatalogueLocaleWithItsDigits) {
    const QDateTime t = local(2024, 1, 5, 14, 5);
    EXPECT_EQ(formatSkeleton(t, "Hm", "en"), "14:05");
    EXPECT_EQ(formatSkeleton(t, "MMMd", "en"), "Jan 5");
    EXPECT_EQ(formatSkeleton(t, "MMMd", "de"), "5. Jan.");
    EXPECT_EQ(formatSkeleton(t, "Hm", "ar"), QString::fromUtf8("١٤:٠٥"));
    // Summer time: the offset is that of the instant, not of today.
    EXPECT_EQ(formatSkeleton(local(2024, 7, 1, 9, 7), "Hm", "en"), "09:07");
}

// A height of 0 drops the size, leaving just the kind.
TEST_F(BerlinTime, MediaLabelsOfPhotosAndVideos) {
    MediaAsset photo{.id = "p", .kind = MediaKind::image, .created = local(2024, 1, 5, 14, 5), .width = 4032, .height = 3024};
    EXPECT_EQ(mediaTakenLabel(photo, *english), "Jan 5 14:05");
    EXPECT_EQ(mediaDetailLabel(photo, *english), QString::fromUtf8("Photo · 4032×3024"));
    photo.height = 0;
    EXPECT_EQ(mediaDetailLabel(photo, *english), "Photo");

    // Durations under a minute show whole seconds, cut rather than rounded (45.9 s gives "45s").
    // From 60 s the form is minutes:seconds, and the minutes do not roll over into hours: 3725 s
    // gives "62:05".
    const std::pair<milliseconds, const char *> videos[] = {
        {45'900ms, "Video · 45s · 1920×1080"},
        {59s, "Video · 59s · 1920×1080"},
        {60s, "Video · 1:00 · 1920×1080"},
        {65s, "Video · 1:05 · 1920×1080"},
        {3725s, "Video · 62:05 · 1920×1080"},
    };
    for (const auto &[duration, expected] : videos) {
        const MediaAsset video{.id = "v", .kind = MediaKind::video, .width = 1920, .height = 1080, .duration = duration};
        EXPECT_EQ(mediaDetailLabel(video, *english), QString::fromUtf8(expected));
    }
    // A video with no size shows only its kind and duration.
    const MediaAsset unsized{.id = "v", .kind = MediaKind::video, .duration = 5s};
    EXPECT_EQ(mediaDetailLabel(unsized, *english), QString::fromUtf8("Video · 5s"));
}

TEST(MediaFilter, KindsLabelsAndMatching) {
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    const MediaAsset photo{.id = "p", .kind = MediaKind::image};
    const MediaAsset video{.id = "v", .kind = MediaKind::video};
    // Each row gives the filter, its English label, and whether it matches a photo and a video.
    // The album filter matches both kinds.
    const std::tuple<MediaFilter, const char *, bool, bool> cases[] = {
        {MediaFilter::all, "All", true, true},
        {MediaFilter::photos, "Photos", true, false},
        {MediaFilter::videos, "Videos", false, true},
        {MediaFilter::album, "Quaylet album", true, true},
    };
    for (const auto &[filter, label, matchesPhoto, matchesVideo] : cases) {
        EXPECT_EQ(mediaFilterLabel(filter, *english), QString::fromUtf8(label));
        EXPECT_EQ(mediaFilterMatches(filter, photo), matchesPhoto) << label;
        EXPECT_EQ(mediaFilterMatches(filter, video), matchesVideo) << label;
    }
}

} // namespace
