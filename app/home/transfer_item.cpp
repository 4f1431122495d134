/*
 * Keeps a transfer row's live figures and the shared history of rows. recordTransferredBytes turns
 * cumulative byte reports, timed by the row's stopwatch, into a speed over about the last
 * speedWindowBytes, which transferSpeedLabel then shows. The history helpers keep the list newest
 * first and at most historyLimit rows long.
 */
#include "app/home/transfer_item.h"

#include "app/screens/formatters.h"

#include <algorithm>
#include <cmath>

namespace quaylet {

// With no stopwatch in the options each row gets a monotonic one of its own, started here, so
// sample times count microseconds from the row's making.
TransferItem::TransferItem(QString id, QString title, QString deviceName, qint64 totalBytes,
                           TransferItemOptions options)
    : id(std::move(id)), title(std::move(title)), deviceName(std::move(deviceName)), totalBytes(totalBytes),
      incoming(options.incoming), filesPreviouslySynced(options.filesPreviouslySynced),
      stopwatch(options.stopwatch ? std::move(options.stopwatch) : std::make_shared<MonotonicStopwatch>()),
      hideFileTotal(options.hideFileTotal), target(std::move(options.target)) {}

void TransferItem::recordTransferredBytes(qint64 bytes) {
    const qint64 now = stopwatch->elapsedMicroseconds();
    if (samples.isEmpty() || bytes < transferredBytes) {
        // First report, or the count went back (a retry starting over): the
        // old window says nothing about the new run.
        samples.clear();
        // The new first sample takes the lower count. On a first report it is {0, now}, so no
        // speed comes before a later report. After a drop it is {bytes, now}, and the early return
        // just below follows.
        samples.append({std::min(bytes, transferredBytes), now});
        bytesPerSecond.reset();
    }
    transferredBytes = bytes;
    // No new bytes means no sample, and the last speed stays as it was.
    if (bytes <= samples.last().bytes) return;
    samples.append({bytes, now});

    // Drops the oldest sample while the second still lies at or before windowStart, keeping at
    // least two, so the first two bracket windowStart. Sample counts strictly rise, so the
    // division below never meets zero.
    const qint64 windowStart = bytes - speedWindowBytes;
    while (samples.size() >= 3 && samples[1].bytes <= windowStart) samples.removeFirst();

    // The window starts at windowStart bytes, found on the line between the
    // first two samples, so that it never reaches back further than needed.
    const SpeedSample &first = samples[0];
    const SpeedSample &second = samples[1];
    double startBytes = static_cast<double>(first.bytes);
    double startMicros = static_cast<double>(first.micros);
    if (windowStart > first.bytes) {
        startBytes = static_cast<double>(windowStart);
        // Suppose the samples are {0 B, 0 µs} and {2 MiB, 1 000 000 µs}, and 3 MiB comes at 1 500
        // 000 µs. Then windowStart is 1 MiB, placed halfway at 500 000 µs, and the speed is 2 MiB
        // over 1 s.
        startMicros += static_cast<double>(windowStart - first.bytes) / static_cast<double>(second.bytes - first.bytes) *
                       static_cast<double>(second.micros - first.micros);
    }
    const double elapsed = static_cast<double>(now) - startMicros;
    // Two reports in the same microsecond leave the speed unset, or as it was.
    if (elapsed > 0) bytesPerSecond = (static_cast<double>(bytes) - startBytes) * 1'000'000.0 / elapsed;
}

QString TransferItem::transferSpeedLabel() const {
    if (!bytesPerSecond) return QStringLiteral("Measuring speed\u2026");
    return formatBytes(std::llround(*bytesPerSecond)) + QStringLiteral("/s");
}

double TransferItem::fileProgress() const {
    // A size below 1 gives 0 and so avoids dividing by zero. The clamp holds an over-reported sent
    // count at 1.
    if (currentFileSize < 1) return 0;
    return std::clamp(static_cast<double>(currentFileSent) / static_cast<double>(currentFileSize), 0.0, 1.0);
}

bool transfersInFlight(const TransferHistory &rows) {
    return std::any_of(rows.begin(), rows.end(), [](const std::shared_ptr<TransferItem> &row) {
        return row->status == TransferStatus::queued || row->status == TransferStatus::transferring;
    });
}

void trimHistory(TransferHistory &rows) {
    // The list is newest first, so the rows cut off are the oldest.
    if (rows.size() > historyLimit) rows.remove(historyLimit, rows.size() - historyLimit);
}

void addToHistory(TransferHistory &rows, std::shared_ptr<TransferItem> row) {
    rows.insert(0, std::move(row));
    trimHistory(rows);
}

void removeFromHistory(TransferHistory &rows, const TransferItem &row) {
    // A copy: `row` may be owned by the list alone and die during the removal.
    const QString id = row.id;
    rows.removeIf([&id](const std::shared_ptr<TransferItem> &entry) { return entry->id == id; });
}

void clearHistory(TransferHistory &rows) {
    // Running rows stay, because their transfers still write to them.
    rows.removeIf([](const std::shared_ptr<TransferItem> &entry) { return entry->status != TransferStatus::transferring; });
}

} // namespace quaylet
