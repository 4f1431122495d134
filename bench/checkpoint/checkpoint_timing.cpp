/*
 * Times a sync checkpoint of 20,000 confirmed files in a SQLite preferences store in a temporary
 * folder, padded with 50 other keys of 1,000 characters each. Every figure is averaged over 20
 * rounds: whole saves, saves through a kept SyncCheckpointText that add one file per round, the
 * time such a save holds its caller, encoding whole and through the kept text, and loading. The
 * kept-text rounds grow the checkpoint, so it is saved again under "profile" before loading, and
 * roundTrips needs both the load and the kept text to match.
 */
#include "bench/checkpoint/checkpoint_timing.h"

#include "app/transfer/sync_checkpoint.h"
#include "platform/preferences.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Zero-padded to six digits so every key has the same length: 42 gives
// "DCIM/Camera/IMG_000042.jpg".
QString keyOf(int i) { return QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')); }

} // namespace

CheckpointTiming timeCheckpointOf20000Files() {
    QTemporaryDir dir;
    platform::SqlitePreferences prefs(dir.filePath("prefs.sqlite"));
    for (int i = 0; i < 50; ++i) prefs.setString(QStringLiteral("other_%1").arg(i), QString(1000, 'x'));

    quaylet::SyncCheckpoint checkpoint;
    checkpoint.state = "running";
    const int files = 20000;
    for (int i = 0; i < files; ++i) checkpoint.confirmedFiles.emplace_back(keyOf(i), 3'000'000 + i);

    CheckpointTiming timing;
    QElapsedTimer timer;
    timer.start();
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) checkpoint.save(prefs, "profile").waitForFinished();
    timing.saveMs = timer.nsecsElapsed() / 1e6 / rounds;

    // As a run saves: the text of what was confirmed is kept between saves.
    quaylet::SyncCheckpointText kept;
    // An untimed first save fills `kept` with the text of all 20,000 files, so the timed rounds
    // below only add one file each.
    checkpoint.save(prefs, "kept", kept).waitForFinished();
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        checkpoint.confirmedFiles.emplace_back(keyOf(files + i), 42);
        checkpoint.nextOffset = files + i + 1;
        checkpoint.save(prefs, "kept", kept).waitForFinished();
    }
    timing.keptTextSaveMs = timer.nsecsElapsed() / 1e6 / rounds;
    // The caller's part alone: the store writes on its own thread meanwhile.
    QFuture<qint64> written;
    qint64 heldNanos = 0;
    for (int i = 0; i < rounds; ++i) {
        checkpoint.confirmedFiles.emplace_back(keyOf(files + rounds + i), 42);
        checkpoint.nextOffset = files + rounds + i + 1;
        timer.restart();
        // Only the span until save hands back its future is counted; the wait for the store's
        // thread stays outside it.
        written = checkpoint.save(prefs, "kept", kept);
        heldNanos += timer.nsecsElapsed();
        written.waitForFinished();
    }
    timing.keptTextCallerMs = heldNanos / 1e6 / rounds;
    // Compares what the kept-text saves wrote with a whole encoding of the grown checkpoint.
    const bool sameText = prefs.getString(quaylet::SyncCheckpoint::key("kept")) == checkpoint.storedText();

    qsizetype encoded = 0; // so that the encoding is not optimised away
    timer.restart();
    for (int i = 0; i < rounds; ++i) encoded += checkpoint.storedText().size();
    timing.encodeMs = timer.nsecsElapsed() / 1e6 / rounds;
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        checkpoint.confirmedFiles.emplace_back(keyOf(files + 2 * rounds + i), 42);
        encoded += kept.of(checkpoint).size();
    }
    timing.keptTextEncodeMs = timer.nsecsElapsed() / 1e6 / rounds;
    // Leaves roundTrips false when nothing was encoded.
    if (encoded == 0) return timing;

    // Stores the checkpoint with every file added above, so the loaded one can equal it.
    checkpoint.save(prefs, "profile").waitForFinished();
    timer.restart();
    quaylet::SyncCheckpoint loaded;
    for (int i = 0; i < rounds; ++i) loaded = quaylet::SyncCheckpoint::load(prefs, "profile");
    timing.loadMs = timer.nsecsElapsed() / 1e6 / rounds;
    timing.roundTrips = loaded == checkpoint && sameText;
    return timing;
}
