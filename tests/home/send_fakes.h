#pragma once

// Fakes of the sending client, the send dialogs and the photo library.
#include "app/home/home_services.h"
#include "platform/async.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <deque>

namespace hometest {

struct UploadCall {
    QList<quaylet::UploadFile> files;
    QString senderName;
    QString peerName;
    bool verifyChecksum = true;
};

// Confirms every file it is given, unless an outcome says otherwise. Each
// confirmed file gets the two progress reports of the real client.
class FakeUploader final : public quaylet::HomeUploader {
public:
    struct Outcome {
        std::optional<QString> failWith;      // fails after reporting the confirmed files
        std::optional<QStringList> confirmOnly; // names of the files confirmed; none: all
        bool hold = false;                    // waits for release() first
        bool refused = false;                 // the failure is the device's refusal for good
    };

    QCoro::Task<QStringList> sha256(QList<quaylet::UploadFile> files) override;
    QCoro::Task<QStringList> uploadFiles(QList<quaylet::UploadFile> files, QString senderName,
                                         quaylet::UploadProgressCallback onProgress, quaylet::QrPeer peer,
                                         bool verifyChecksum, quaylet::UploadDeliveredCallback onDelivered) override;
    void release();

    std::deque<Outcome> outcomes; // one per call, in order
    Outcome then;                 // for calls beyond them
    QList<UploadCall> calls;
    QStringList hashed; // file names, one per hash made

private:
    std::optional<platform::VoidCompleter> held_;
};

class FakeSendDialogs final : public quaylet::SendDialogs {
public:
    QCoro::Task<std::optional<QList<quaylet::ChosenFile>>> pickFiles() override;
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    QCoro::Task<void> chooseDevice(quaylet::ChooseDeviceInputs inputs) override;

    std::optional<QList<quaylet::ChosenFile>> files;
    bool filesFail = false;
    int filePickers = 0;
    std::optional<QString> folder;
    QStringList folderTitles;
    QList<quaylet::ChooseDeviceInputs> chooserOpened;
};

// A library over `items` (newest first). Pages and thumbnails can be held
// until the test releases them.
class FakeMediaLibrary final : public quaylet::MediaLibrary {
public:
    struct PageCall {
        bool album;
        std::optional<quaylet::MediaKind> kind;
        qint64 page;
    };

    QCoro::Task<quaylet::MediaAccess> access() override;
    QCoro::Task<quaylet::MediaAccess> request() override;
    QCoro::Task<bool> hasAlbum() override;
    QCoro::Task<qint64> count(bool album, std::optional<quaylet::MediaKind> kind) override;
    QCoro::Task<QList<quaylet::MediaAsset>> page(bool album, std::optional<quaylet::MediaKind> kind, qint64 page,
                                                 qint64 pageSize) override;
    QCoro::Task<std::optional<QString>> localPath(QString id) override;
    QCoro::Task<std::optional<QString>> displayName(QString id) override;
    QCoro::Task<std::optional<QByteArray>> thumbnail(QString id) override;
    QCoro::Task<void> openSettings() override;

    // Lets the oldest held page (or thumbnail) go.
    void releasePage();
    void releaseThumbnails();

    quaylet::MediaAccess accessNow = quaylet::MediaAccess::granted;
    quaylet::MediaAccess afterRequest = quaylet::MediaAccess::granted;
    QList<quaylet::MediaAsset> items;
    bool album = false;
    QSet<QString> albumIds;
    QHash<QString, QString> localPaths;
    QHash<QString, QString> names;
    std::optional<platform::VoidCompleter> exportGate; // holds localPath answers while set
    bool holdPages = false;
    bool holdThumbnails = false;
    QByteArray picture; // every thumbnail's bytes when set, else "jpeg-" and the id

    int accessCalls = 0;
    int requestCalls = 0;
    int countCalls = 0;
    int settingsOpened = 0;
    QList<PageCall> pageCalls;
    QStringList thumbnailCalls;
    int thumbnailsRunning = 0;
    int mostThumbnailsAtOnce = 0;

private:
    std::deque<platform::VoidCompleter> heldPages_;
    std::deque<platform::VoidCompleter> heldThumbnails_;
};

// `count` items, newest first, one second apart from `newest`; every third a video.
QList<quaylet::MediaAsset> mediaItems(int count, const QString &prefix = QStringLiteral("m"),
                                      qint64 newestMs = 1'700'000'000'000);

} // namespace hometest
