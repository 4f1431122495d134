#include "bench/checkpoint/checkpoint_timing.h"

#include "app/transfer/sync_checkpoint.h"
#include "platform/preferences.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

CheckpointTiming timeCheckpointOf20000Files() {
    QTemporaryDir dir;
    platform::SqlitePreferences prefs(dir.filePath("prefs.sqlite"));
    for (int i = 0; i < 50; ++i) prefs.setString(QStringLiteral("other_%1").arg(i), QString(1000, 'x'));

    quaylet::SyncCheckpoint checkpoint;
    checkpoint.state = "running";
    for (int i = 0; i < 20000; ++i) {
        checkpoint.confirmedFiles.emplace_back(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')), 3'000'000 + i);
    }

    CheckpointTiming timing;
    QElapsedTimer timer;
    timer.start();
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) checkpoint.save(prefs, "profile");
    timing.saveMs = timer.nsecsElapsed() / 1e6 / rounds;

    timer.restart();
    quaylet::SyncCheckpoint loaded;
    for (int i = 0; i < rounds; ++i) loaded = quaylet::SyncCheckpoint::load(prefs, "profile");
    timing.loadMs = timer.nsecsElapsed() / 1e6 / rounds;
    timing.roundTrips = loaded == checkpoint;
    return timing;
}
