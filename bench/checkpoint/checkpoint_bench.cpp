// Prints how long encoding, saving and loading a checkpoint of 20,000 confirmed
// files takes in the real preferences store.
#include "app/transfer/sync_checkpoint.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    platform::SqlitePreferences prefs(dir.filePath("prefs.sqlite"));
    for (int i = 0; i < 50; ++i) prefs.setString(QStringLiteral("other_%1").arg(i), QString(1000, 'x'));

    quaylet::SyncCheckpoint checkpoint;
    checkpoint.state = "running";
    for (int i = 0; i < 20000; ++i) {
        checkpoint.confirmedFiles.emplace_back(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')), 3'000'000 + i);
    }

    QElapsedTimer timer;
    timer.start();
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) checkpoint.save(prefs, "profile");
    std::printf("checkpoint_save_20000_files_ms %.2f\n", timer.nsecsElapsed() / 1e6 / rounds);

    timer.restart();
    quaylet::SyncCheckpoint loaded;
    for (int i = 0; i < rounds; ++i) loaded = quaylet::SyncCheckpoint::load(prefs, "profile");
    std::printf("checkpoint_load_20000_files_ms %.2f\n", timer.nsecsElapsed() / 1e6 / rounds);
    return loaded == checkpoint ? 0 : 1;
}
