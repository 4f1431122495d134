#pragma once

#include "app/transfer/qr_identity_io.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace quaylet {

// The state of one transfer row. Nothing depends on the numeric order.
enum class TransferStatus { queued, transferring, complete, failed };

// Why the transfers icon blinks: some row is still running, or a run has just finished.
enum class TransferBlink { inFlight, finished };

// A monotonic time base, unaffected by changes of the wall clock.
class Stopwatch {
public:
    virtual ~Stopwatch() = default;
    virtual qint64 elapsedMicroseconds() const = 0;
};

// The real stopwatch; it starts when made.
class MonotonicStopwatch : public Stopwatch {
public:
    MonotonicStopwatch() { timer_.start(); }
    qint64 elapsedMicroseconds() const override { return timer_.nsecsElapsed() / 1000; }

private:
    QElapsedTimer timer_;
};

// A stopwatch for tests: it shows whatever time it was set to.
class FakeStopwatch : public Stopwatch {
public:
    qint64 elapsedMicroseconds() const override { return micros_; }
    void setElapsedMicroseconds(qint64 micros) { micros_ = micros; }

private:
    qint64 micros_ = 0;
};

// The optional arguments of a transfer row.
struct TransferItemOptions {
    bool incoming = false;
    std::optional<QrPeer> target;
    bool hideFileTotal = false;
    int filesPreviouslySynced = 0;
    // The row's time base; none gives a real monotonic stopwatch started with the row.
    std::shared_ptr<Stopwatch> stopwatch;
};

// One point of the speed window: the cumulative byte count at a stopwatch time.
struct SpeedSample {
    qint64 bytes = 0;
    qint64 micros = 0;
    bool operator==(const SpeedSample &) const = default;
};

// The record behind one row of the transfer history: a send batch, an incoming
// file or a sync run. The home controller writes it; the views only read it.
class TransferItem {
public:
    // The speed is measured over the last this many bytes.
    static constexpr qint64 speedWindowBytes = 2 * 1024 * 1024;

    TransferItem(QString id, QString title, QString deviceName, qint64 totalBytes, TransferItemOptions options = {});

    // A new cumulative byte count of the transfer. A count below the last one
    // (an upload starting over) restarts the speed measurement.
    void recordTransferredBytes(qint64 bytes);

    // "Measuring speed…" until a speed is known, else e.g. "2.0 MB/s".
    QString transferSpeedLabel() const;
    // The fraction of the current file sent, 0 to 1; 0 while its size is unknown.
    double fileProgress() const;

    QString id;
    QString title;
    QString deviceName;
    qint64 totalBytes;
    bool incoming;
    int filesPreviouslySynced;
    TransferStatus status = TransferStatus::queued;
    double progress = 0;
    qint64 transferredBytes = 0;
    std::shared_ptr<Stopwatch> stopwatch;
    QList<SpeedSample> samples; // oldest first
    std::optional<double> bytesPerSecond;
    int filesDone = 0;
    int fileCount = 0;
    bool hideFileTotal;
    int reconfirmedCount = 0;
    bool resuming = false;
    int syncProcessed = 0;
    int syncTotal = 0;
    qint64 confirmedBytes = 0;
    bool fileActive = false;
    bool retrying = false;
    QString currentFileName;
    qint64 currentFileSent = 0;
    qint64 currentFileSize = 0;
    std::optional<QrPeer> target;
    // The sync profile whose run this row is; none for other rows.
    std::optional<QString> syncProfileId;
};

// Rows are shared: a running send or sync run keeps writing its row after the
// row has left the history. Newest first; every entry is non-null.
using TransferHistory = QList<std::shared_ptr<TransferItem>>;

inline constexpr qsizetype historyLimit = 100;

// Some row is queued or transferring.
bool transfersInFlight(const TransferHistory &rows);

// Drops every row beyond the newest `historyLimit`.
void trimHistory(TransferHistory &rows);
// Puts `row` first, then trims.
void addToHistory(TransferHistory &rows, std::shared_ptr<TransferItem> row);
// Drops every row with the id of `row`.
void removeFromHistory(TransferHistory &rows, const TransferItem &row);
// Drops every row that is not transferring (queued rows too).
void clearHistory(TransferHistory &rows);

// The file behind a picked entry, as it was chosen.
struct ChosenFile {
    std::optional<QString> path;
    QString name;
    qint64 size = 0;
    std::optional<QByteArray> bytes;
};

// One entry of the home state's pick list: a file queued to send or, not
// queued, a selected received file. Lives in memory only.
struct PickedFile {
    QString id; // random version-4 UUID; the upload's file id
    ChosenFile file;
    bool queued = false;
    std::optional<QString> relativePath; // "/"-separated, starting with the picked folder's name
    std::optional<QDateTime> modified;
    std::optional<QString> mediaAssetId;
    std::optional<QString> displayName;
    std::optional<qint64> sizeOverride;

    QString name() const { return displayName.value_or(file.name); }
    qint64 size() const { return sizeOverride.value_or(file.size); }
};

} // namespace quaylet
