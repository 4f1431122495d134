#pragma once

// Sync runs over a fake device, real files in a temporary folder and the real
// sending controller, on the fake clock.
#include "home_fakes.h"
#include "send_fakes.h"
#include "sync_fakes.h"

#include "app/home/home_services_io.h"
#include "app/home/sync_controller.h"
#include "app/transfer/sync_checkpoint.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace hometest {

inline const QDateTime farFutureTime() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

class SyncFixture : public ::testing::Test {
protected:
    void SetUp() override {
        h.uploader = device;
        h.syncPeers = device;
        h.syncFolders = folders;
        h.media = media;
        h.preferencesInUse = runPreferences();
        h.make();
        h.home.state->update([this](quaylet::HomeFields &f) {
            f.peers = {office};
            f.localPeer = peerNamed(QStringLiteral("local"), farFutureTime());
            f.mediaAccess = quaylet::MediaAccess::granted;
        });
    }
    void TearDown() override { settle(); }
    // The store the home works with.
    virtual platform::Preferences *runPreferences() { return &prefs; }

    // Runs the event loop and the workers it hands reads to until both are idle.
    void settle() {
        for (int round = 0; round < 100000; ++round) {
            h.settle();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0) {
                h.settle();
                if (QThreadPool::globalInstance()->activeThreadCount() == 0) return;
            }
            QThreadPool::globalInstance()->waitForDone();
        }
    }
    // Settles until `done` holds; a test fails when it never does.
    template <typename Done>
    void settleUntil(Done done) {
        // The pool's threads are waited for by yielding: waitForDone() would
        // end them, and a thread made anew for every read is slow. The store
        // writes on a thread of its own, which may wait for a busy disk: its
        // answers are waited for, up to a guard against hanging.
        const QDeadlineTimer guard(60'000);
        while (!done() && !guard.hasExpired()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            while (QThreadPool::globalInstance()->activeThreadCount() > 0) QThread::yieldCurrentThread();
        }
        ASSERT_TRUE(done());
    }
    void advance(std::chrono::milliseconds duration) {
        settle();
        h.clock.advance(duration);
        settle();
    }

    quaylet::detail::SyncController &sync() { return *h.home.sync; }
    const quaylet::HomeFields &fields() { return h.fields(); }

    // `count` files Pics/f000.txt… of 1, 2, 3… bytes.
    QString makeFolder(int count, const QString &name = QStringLiteral("Pics")) {
        for (int i = 0; i < count; ++i) {
            testsupport::writeFile(dir.file(QStringLiteral("%1/f%2.txt").arg(name).arg(i, 3, 10, QLatin1Char('0'))),
                                   QByteArray(i + 1, 'x'));
        }
        return dir.file(name);
    }
    QString fileAt(int i, const QString &name = QStringLiteral("Pics")) {
        return dir.file(QStringLiteral("%1/f%2.txt").arg(name).arg(i, 3, 10, QLatin1Char('0')));
    }
    static QString keyAt(int i) { return QStringLiteral("Pics/f%1.txt").arg(i, 3, 10, QLatin1Char('0')); }

    // `count` library items m0… newest first, each with a local file IMG_0000.jpg….
    void makeLibrary(int count) {
        media->items = mediaItems(count);
        for (int i = 0; i < count; ++i) {
            const QString id = media->items[i].id;
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            const QString path = dir.file(QStringLiteral("library/") + name);
            testsupport::writeFile(path, QByteArray(i + 1, 'p'));
            media->localPaths.insert(id, path);
            media->names.insert(id, name);
        }
    }

    // The device already holds the files at these positions as they are now.
    void deviceHolds(int from, int to, const std::function<QString(int)> &key, const std::function<QString(int)> &path) {
        for (int i = from; i < to; ++i) {
            const auto now = quaylet::statFiles({path(i)}).value(0);
            device->files.insert(key(i), {now->size, now->modifiedMilliseconds});
        }
    }
    void deviceHoldsFolder(int from, int to) {
        deviceHolds(from, to, keyAt, [this](int i) { return fileAt(i); });
    }

    quaylet::SyncConfig folderProfile(const QString &path, const QString &id = QStringLiteral("p1")) {
        return {id, quaylet::SyncSource::folder, office.deviceId(), path};
    }
    quaylet::SyncConfig galleryProfile(const QString &id = QStringLiteral("g1")) {
        return {id, quaylet::SyncSource::gallery, office.deviceId(), std::nullopt};
    }
    void addProfiles(QList<quaylet::SyncConfig> profiles) {
        h.home.state->update([&profiles](quaylet::HomeFields &f) { f.syncConfigs = profiles; });
    }

    // Runs the profile to its end.
    void runToEnd(const quaylet::SyncConfig &profile) {
        QCoro::Task<void> running = sync().syncConfig(profile);
        settleUntil([&running] { return running.isReady(); });
    }

    quaylet::SyncCheckpoint stored(const QString &profileId) {
        return quaylet::SyncCheckpoint::load(h.preferences, profileId);
    }
    void store(const QString &profileId, const quaylet::SyncCheckpoint &checkpoint) {
        checkpoint.save(h.preferences, profileId).waitForFinished();
    }

    std::shared_ptr<quaylet::TransferItem> syncRow() {
        for (const auto &row : fields().transfers) {
            if (row->hideFileTotal) return row;
        }
        return nullptr;
    }

    Harness h;
    CountingPreferences prefs{h.preferences};
    std::shared_ptr<FakeSyncDevice> device = std::make_shared<FakeSyncDevice>(h.clock);
    std::shared_ptr<quaylet::SyncFolderReader> folders = std::make_shared<quaylet::WorkerSyncFolderReader>();
    std::shared_ptr<FakeMediaLibrary> media = std::make_shared<FakeMediaLibrary>();
    testsupport::TempDir dir;
    quaylet::QrPeer office = peerNamed(QStringLiteral("office"), farFutureTime());
};

} // namespace hometest
