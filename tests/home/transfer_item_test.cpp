/*
 * Tests the speed meter, progress fraction, bounded history list and picked-file overrides by
 * setting TransferItem fields and calling its methods and the history functions directly. The
 * speed tests move a fake stopwatch by hand, so each report lands at a chosen microsecond, and
 * then check the sample list and bytesPerSecond. The history tests hold rows through shared and
 * weak pointers to see which rows the list drops and which an outside holder keeps alive.
 */
#include "app/home/transfer_item.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// Byte counts and speeds below are multiples of this, so a speed of 2.0 * MiB shows as "2.0 MB/s".
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 ms = 1000; // stopwatch units are microseconds

// A send row on a stopwatch the test moves.
struct TimedRow {
    // The row and the test share this one stopwatch, so moving it moves the time the row reads.
    std::shared_ptr<FakeStopwatch> clock = std::make_shared<FakeStopwatch>();
    TransferItem row{QStringLiteral("id"), QStringLiteral("a.bin"), QStringLiteral("Desk"), 100 * MiB,
                     {.stopwatch = clock}};

    // The clock is set before the report, so the row stamps its sample with atMicros.
    void report(qint64 bytes, qint64 atMicros) {
        clock->setElapsedMicroseconds(atMicros);
        row.recordTransferredBytes(bytes);
    }
};

// While bytesPerSecond is empty, the label shows this text ending in an ellipsis.
const QString measuring = QStringLiteral("Measuring speed\u2026");

TEST(TransferSpeed, AFirstReportSetsNoSpeedBecauseNoTimeHasPassed) {
    TimedRow t;
    EXPECT_EQ(t.row.transferSpeedLabel(), measuring);
    t.report(5 * MiB, 300 * ms);
    // The first report also adds a 0-byte sample at its own moment; two samples that span no time
    // give no rate.
    EXPECT_EQ(t.row.samples, (QList<SpeedSample>{{0, 300 * ms}, {5 * MiB, 300 * ms}}));
    EXPECT_FALSE(t.row.bytesPerSecond.has_value());
    EXPECT_EQ(t.row.transferredBytes, 5 * MiB);
    EXPECT_EQ(t.row.transferSpeedLabel(), measuring);
}

TEST(TransferSpeed, MeasuresOverTheLastTwoMebibytesInterpolatingTheWindowStart) {
    TimedRow t;
    t.report(1 * MiB, 500 * ms);
    EXPECT_FALSE(t.row.bytesPerSecond.has_value());

    // The 0-byte sample goes: its successor lies exactly at the window start.
    t.report(3 * MiB, 1500 * ms);
    EXPECT_EQ(t.row.samples, (QList<SpeedSample>{{1 * MiB, 500 * ms}, {3 * MiB, 1500 * ms}}));
    ASSERT_TRUE(t.row.bytesPerSecond.has_value());
    // 2 MiB between 500 ms and 1500 ms is 2 MiB in 1.0 s.
    EXPECT_DOUBLE_EQ(*t.row.bytesPerSecond, 2.0 * MiB);

    // The window starts at 2 MiB, halfway between the first two samples (1.0 s).
    t.report(4 * MiB, 2000 * ms);
    // All three samples stay, because the 1 MiB sample bounds the interpolation; from 2 MiB at 1.0
    // s to 4 MiB at 2.0 s is again 2 MiB/s.
    EXPECT_EQ(t.row.samples.size(), 3);
    ASSERT_TRUE(t.row.bytesPerSecond.has_value());
    EXPECT_DOUBLE_EQ(*t.row.bytesPerSecond, 2.0 * MiB);
    EXPECT_EQ(t.row.transferSpeedLabel(), QStringLiteral("2.0 MB/s"));
}

TEST(TransferSpeed, TheSameCountTwiceChangesNothing) {
    TimedRow t;
    t.report(1 * MiB, 500 * ms);
    t.report(3 * MiB, 1500 * ms);
    // Copies to compare against after the repeated count.
    const QList<SpeedSample> samples = t.row.samples;
    const std::optional<double> speed = t.row.bytesPerSecond;
    // Later, but no new byte: recomputing would lower the speed to 2 MiB / 1.3 s.
    t.report(3 * MiB, 1800 * ms);
    // The equal count is not stored as a sample at all.
    EXPECT_EQ(t.row.samples, samples);
    EXPECT_EQ(t.row.bytesPerSecond, speed);
}

TEST(TransferSpeed, ALowerCountStartsTheMeasurementOver) {
    TimedRow t;
    t.report(1 * MiB, 500 * ms);
    t.report(3 * MiB, 1500 * ms);
    t.report(4 * MiB, 2000 * ms);
    ASSERT_TRUE(t.row.bytesPerSecond.has_value());

    // A retried upload starts over from 1 MiB.
    t.report(1 * MiB, 2500 * ms);
    // Unlike a fresh row, no 0-byte sample comes before the restart.
    EXPECT_EQ(t.row.samples, (QList<SpeedSample>{{1 * MiB, 2500 * ms}}));
    EXPECT_EQ(t.row.transferredBytes, 1 * MiB);
    EXPECT_FALSE(t.row.bytesPerSecond.has_value());
    EXPECT_EQ(t.row.transferSpeedLabel(), measuring);

    // A higher count at the same moment still gives no speed ...
    t.report(1 * MiB + MiB / 2, 2500 * ms);
    EXPECT_FALSE(t.row.bytesPerSecond.has_value());
    // ... a later one does, measured from the restart only.
    t.report(2 * MiB, 3000 * ms);
    ASSERT_TRUE(t.row.bytesPerSecond.has_value());
    // The window reaches back below the restart, so it starts at the 1 MiB sample: 1 MiB from 2.5
    // s to 3.0 s is 2 MiB/s.
    EXPECT_DOUBLE_EQ(*t.row.bytesPerSecond, 2.0 * MiB);
}

TEST(TransferSpeed, FollowsAChangeOfPaceAndKeepsTheWindowSmall) {
    TimedRow t;
    constexpr qint64 chunk = 64 * 1024;
    qint64 bytes = 0;
    qint64 now = 0;
    // 40 MiB at 1 MiB/s, then 40 MiB at 8 MiB/s, reported every 64 KiB.
    for (const qint64 microsPerChunk : {62'500LL, 7'812LL}) {
        for (int i = 0; i < 640; ++i) {
            bytes += chunk;
            now += microsPerChunk;
            t.report(bytes, now);
            // speedWindowBytes / chunk samples fit inside the window; the bound allows two more
            // and no others, so old samples must be dropped as reports arrive.
            ASSERT_LE(t.row.samples.size(), t.row.speedWindowBytes / chunk + 2) << bytes;
        }
        ASSERT_TRUE(t.row.bytesPerSecond.has_value());
        // By the end of each phase the window holds only that phase's pace, so the rate matches it
        // within 1 B/s instead of blending both.
        EXPECT_NEAR(*t.row.bytesPerSecond, chunk * 1e6 / static_cast<double>(microsPerChunk), 1.0);
    }
}

TEST(TransferSpeed, LabelRoundsTheSpeedToWholeBytesFirst) {
    // 1023.4 rounds to 1023 and stays in bytes; 1023.5 rounds to 1024 and becomes 1.0 KB/s; 1279.5
    // rounds to 1280, 1.25 KB, shown as 1.3.
    const std::pair<double, const char *> cases[] = {
        {0.4, "0 B/s"}, {1023.4, "1023 B/s"}, {1023.5, "1.0 KB/s"}, {1279.5, "1.3 KB/s"}, {2.0 * MiB, "2.0 MB/s"},
    };
    TransferItem row(QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("Desk"), 0);
    for (const auto &[speed, label] : cases) {
        row.bytesPerSecond = speed;
        EXPECT_EQ(row.transferSpeedLabel(), QString::fromUtf8(label)) << speed;
    }
}

TEST(TransferItem, FileProgressIsTheClampedFractionOfTheCurrentFile) {
    struct Case {
        qint64 sent;
        qint64 size;
        double expected;
    };
    // A size of zero or less gives 0; sent counts below zero or past the size clamp into 0..1, so
    // 150 of 100 gives 1.
    const Case cases[] = {{0, 0, 0}, {10, 0, 0}, {10, -5, 0}, {0, 100, 0}, {25, 100, 0.25},
                          {100, 100, 1}, {150, 100, 1}, {-10, 100, 0}, {1, 1, 1}};
    TransferItem row(QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("Desk"), 0);
    for (const Case &c : cases) {
        row.currentFileSent = c.sent;
        row.currentFileSize = c.size;
        EXPECT_DOUBLE_EQ(row.fileProgress(), c.expected) << c.sent << "/" << c.size;
    }
}

// Rows differ only in id and status; each is complete unless told otherwise.
std::shared_ptr<TransferItem> makeRow(const QString &id, TransferStatus status = TransferStatus::complete) {
    auto row = std::make_shared<TransferItem>(id, QStringLiteral("a"), QStringLiteral("Desk"), 1);
    row->status = status;
    return row;
}

TEST(TransferHistory, InFlightWhileSomeRowIsQueuedOrTransferring) {
    using S = TransferStatus;
    // No rows, or only finished ones, mean nothing is in flight; a single queued or transferring
    // row is enough.
    const std::pair<QList<S>, bool> cases[] = {
        {{}, false},
        {{S::complete, S::failed, S::complete}, false},
        {{S::complete, S::queued}, true},
        {{S::failed, S::transferring, S::complete}, true},
    };
    for (const auto &[statuses, expected] : cases) {
        TransferHistory rows;
        for (S status : statuses) rows << makeRow(QStringLiteral("r"), status);
        EXPECT_EQ(transfersInFlight(rows), expected) << statuses.size();
    }
}

QStringList ids(const TransferHistory &rows) {
    QStringList out;
    for (const auto &row : rows) out << row->id;
    return out;
}

TEST(TransferHistory, KeepsTheNewestHundredRowsAndARunningSendKeepsItsRow) {
    TransferHistory rows;
    // Each new row goes to the front, so after 100 adds "99" is first and "0" last.
    for (int i = 0; i < 100; ++i) addToHistory(rows, makeRow(QString::number(i)));
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first()->id, QStringLiteral("99"));
    EXPECT_EQ(rows.last()->id, QStringLiteral("0"));

    // A weak pointer owns nothing, so its expiry below shows the list was the last owner of row
    // "0".
    const std::weak_ptr<TransferItem> oldest = rows.last();
    // Held outside the list, as a running send holds its row.
    const std::shared_ptr<TransferItem> heldBySend = rows[98]; // row "1"
    addToHistory(rows, makeRow(QStringLiteral("100")));
    EXPECT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first()->id, QStringLiteral("100"));
    EXPECT_EQ(rows.last()->id, QStringLiteral("1"));
    EXPECT_TRUE(oldest.expired());

    addToHistory(rows, makeRow(QStringLiteral("101")));
    // The trim drops row "1" from the list even though heldBySend still owns it; the row stays
    // alive but is no longer listed.
    EXPECT_FALSE(rows.contains(heldBySend));
    heldBySend->progress = 0.5; // the send writes on, unseen
    EXPECT_EQ(heldBySend->id, QStringLiteral("1"));

    TransferHistory many;
    // Appended in order, so "0" is first; trimming cuts from the end and leaves 0 to 99.
    for (int i = 0; i < 130; ++i) many << makeRow(QString::number(i));
    trimHistory(many);
    EXPECT_EQ(many.size(), 100);
    EXPECT_EQ(many.last()->id, QStringLiteral("99"));
}

TEST(TransferHistory, ClearKeepsOnlyTransferringRowsInOrder) {
    using S = TransferStatus;
    // Queued "a" is cleared too, even though transfersInFlight counts queued rows as in flight.
    TransferHistory rows{makeRow("a", S::queued), makeRow("b", S::transferring), makeRow("c", S::complete),
                         makeRow("d", S::failed), makeRow("e", S::transferring)};
    clearHistory(rows);
    EXPECT_EQ(ids(rows), (QStringList{"b", "e"}));
}

TEST(TransferHistory, RemoveDropsEveryRowWithTheSameId) {
    TransferHistory rows{makeRow("a"), makeRow("b"), makeRow("a"), makeRow("c")};
    // A separate row with the same id matches, so removal goes by id, and both "a" rows go.
    removeFromHistory(rows, *makeRow("a"));
    EXPECT_EQ(ids(rows), (QStringList{"b", "c"}));

    // The row given may be owned by the list alone.
    removeFromHistory(rows, *rows[0]);
    EXPECT_EQ(ids(rows), (QStringList{"c"}));
    // An id not in the list leaves it unchanged.
    removeFromHistory(rows, *makeRow("missing"));
    EXPECT_EQ(ids(rows), (QStringList{"c"}));
}

TEST(PickedFile, NameAndSizePreferTheOverrides) {
    PickedFile entry{.id = "1", .file = {.path = "/p/IMG_1.heic", .name = "IMG_1.heic", .size = 900}, .queued = true};
    EXPECT_EQ(entry.name(), QStringLiteral("IMG_1.heic"));
    EXPECT_EQ(entry.size(), 900);
    entry.displayName = QStringLiteral("IMG_1.jpg");
    entry.sizeOverride = 0; // an override of 0 still counts
    EXPECT_EQ(entry.name(), QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(entry.size(), 0);
}

} // namespace
