#pragma once

// A paired device as sync runs meet it, and preferences that count the
// checkpoint writes.
#include "app/home/home_services.h"
#include "platform/async.h"
#include "platform/preferences.h"

#include <QHash>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class FakeClock;
}

namespace hometest {

// Holds files by relative path (else name) with their size and modification
// time, answers the sync questions from them and takes uploads into them.
// Uploads behave as the real client does with a file that changes under it:
// gone or shorter fails the upload, longer sends the first bytes only.
class FakeSyncDevice final : public quaylet::SyncPeerCalls, public quaylet::HomeUploader {
public:
    struct Held {
        qint64 size = 0;
        std::optional<qint64> modified;
    };
    struct Upload {
        QString key;
        qint64 size = 0;
        std::optional<qint64> modified;
        QString host; // the peer's preferred host it went to
    };

    explicit FakeSyncDevice(platform::FakeClock &clock) : clock_(clock) {}

    QCoro::Task<qint64> syncMetadataVersion(quaylet::QrPeer peer) override;
    QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<quaylet::UploadFile> files, QString folderName,
                                                     quaylet::QrPeer peer) override;

    QCoro::Task<QStringList> sha256(QList<quaylet::UploadFile> files) override;
    QCoro::Task<QStringList> uploadFiles(QList<quaylet::UploadFile> files, QString senderName,
                                         quaylet::UploadProgressCallback onProgress, quaylet::QrPeer peer,
                                         bool verifyChecksum, quaylet::UploadDeliveredCallback onDelivered) override;

    // Lets a held upload go on.
    void release();
    bool holding() const { return held_ && !held_->isCompleted(); }

    QHash<QString, Held> files;
    qint64 version = 2;
    int versionFailures = 0; // the next this many version calls fail
    int verifyFailures = 0;
    bool answersBusy = false; // the failures say the device is busy instead of timing out
    bool unreachable = false; // every call fails
    bool holdUploads = false;
    // How long each upload takes on the fake clock (time jumps, no timers fire).
    std::chrono::milliseconds uploadTakes{0};
    // Runs inside an upload before its bytes are read, and after each verification.
    std::function<void(const quaylet::UploadFile &)> duringUpload;
    std::function<void(const QList<quaylet::UploadFile> &)> afterVerify;

    int versionCalls = 0;
    QList<QStringList> verifies; // the keys asked about, per request
    QList<Upload> uploads;

private:
    void failIfUnreachable(const char *what);
    platform::FakeClock &clock_;
    std::optional<platform::VoidCompleter> held_;
};

// Memory preferences that count the writes of sync checkpoints and, given a
// clock, make each take `checkpointTakes` of the stored text on it (time
// jumps, no timers fire).
class CountingPreferences final : public platform::Preferences {
public:
    explicit CountingPreferences(platform::MemoryPreferences &inner) : inner_(inner) {}
    std::optional<QString> getString(const QString &key) const override { return inner_.getString(key); }
    std::optional<bool> getBool(const QString &key) const override { return inner_.getBool(key); }
    std::optional<QStringList> getStringList(const QString &key) const override { return inner_.getStringList(key); }
    bool containsKey(const QString &key) const override { return inner_.containsKey(key); }
    QStringList keys() const override { return inner_.keys(); }
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override { inner_.setBool(key, value); }
    void setStringList(const QString &key, const QStringList &value) override { inner_.setStringList(key, value); }
    void remove(const QString &key) override { inner_.remove(key); }

    int checkpointWrites = 0;
    platform::FakeClock *clock = nullptr;
    std::function<std::chrono::microseconds(const QString &stored)> checkpointTakes;
    struct Write {
        qint64 startMicros = 0;
        qint64 endMicros = 0;
    };
    std::vector<Write> checkpointTimes;

private:
    platform::MemoryPreferences &inner_;
};

} // namespace hometest
