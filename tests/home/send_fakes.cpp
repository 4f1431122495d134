/*
 * Test doubles for the home screen's sending services. The uploader records each call and plays a
 * scripted outcome, the dialogs return preset answers and count how often they were asked, and the
 * media library serves `items` filtered by album and kind. Held work waits on `VoidCompleter`
 * gates kept inside the fake. `release()`, `releasePage()` and `releaseThumbnails()` complete
 * those gates and drain events, so the resumed coroutines have run before the test checks
 * anything.
 */
#include "send_fakes.h"

#include "platform/clock.h"
#include "platform/errors.h"

namespace hometest {

using namespace quaylet;

// Each digest is derived from the id and size, so it is predictable: id "7" with 5 bytes gives
// "sha-7-5".
QCoro::Task<QStringList> FakeUploader::sha256(QList<UploadFile> files) {
    QStringList digests;
    for (const UploadFile &file : files) {
        hashed << file.fileName;
        digests << QStringLiteral("sha-%1-%2").arg(file.fileId).arg(file.sizeBytes);
    }
    co_return digests;
}

QCoro::Task<QStringList> FakeUploader::uploadFiles(QList<UploadFile> files, QString senderName,
                                                   UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum,
                                                   UploadDeliveredCallback onDelivered) {
    calls.append(UploadCall{files, senderName, peer.deviceName(), verifyChecksum});
    // Scripted outcomes are used front first, one per call; once they run out, every call uses
    // `then`.
    Outcome outcome = then;
    if (!outcomes.empty()) {
        outcome = outcomes.front();
        outcomes.pop_front();
    }
    // A fresh completer replaces any earlier one, and the call waits until `release()` completes
    // it.
    if (outcome.hold) {
        held_ = platform::VoidCompleter();
        co_await *held_;
    }
    // `total` and `count` cover every file, even those that `confirmOnly` skips. With files of 5
    // and 3000 bytes and only "a.txt" confirmed, the reports are (0,3005,0,2,a,0,5) and then
    // (5,3005,1,2,a,5,5), so progress never reaches the total.
    qint64 total = 0;
    for (const UploadFile &file : files) total += file.sizeBytes;
    qint64 finished = 0;
    qint64 done = 0;
    QStringList confirmed;
    for (const UploadFile &file : files) {
        if (outcome.confirmOnly && !outcome.confirmOnly->contains(file.fileName)) continue;
        const qint64 count = files.size();
        if (onProgress) onProgress({finished, total, done, count, file.fileName, 0, file.sizeBytes});
        finished += file.sizeBytes;
        ++done;
        if (onProgress) onProgress({finished, total, done, count, file.fileName, file.sizeBytes, file.sizeBytes});
        confirmed << file.fileId;
        if (onDelivered) onDelivered(file);
    }
    // The error is thrown only after the confirmed files were reported and delivered. `refused`
    // picks the refusal error over the network error.
    if (outcome.failWith && outcome.refused) throw platform::PeerRefusedError(*outcome.failWith);
    if (outcome.failWith) throw platform::NetworkError(*outcome.failWith);
    co_return confirmed;
}

void FakeUploader::release() {
    // Draining lets the resumed upload run to its end before the test continues.
    if (held_) held_->complete({});
    platform::drainEvents();
}

QCoro::Task<std::optional<QList<ChosenFile>>> FakeSendDialogs::pickFiles() {
    ++filePickers;
    // The call is counted even when it throws.
    if (filesFail) throw platform::QuayletError(QStringLiteral("no portal"));
    co_return files;
}

QCoro::Task<std::optional<QString>> FakeSendDialogs::pickFolder(QString title) {
    folderTitles << title;
    co_return folder;
}

QCoro::Task<void> FakeSendDialogs::chooseDevice(ChooseDeviceInputs inputs) {
    chooserOpened.append(std::move(inputs));
    co_return;
}

namespace {

bool keeps(const MediaAsset &item, bool album, std::optional<MediaKind> kind, const QSet<QString> &albumIds) {
    // An album query keeps only ids in `albumIds`. No kind means any kind.
    if (album && !albumIds.contains(item.id)) return false;
    return !kind || item.kind == *kind;
}

} // namespace

QCoro::Task<MediaAccess> FakeMediaLibrary::access() {
    ++accessCalls;
    co_return accessNow;
}

QCoro::Task<MediaAccess> FakeMediaLibrary::request() {
    ++requestCalls;
    // Later `access()` calls see the state that the request produced.
    accessNow = afterRequest;
    co_return accessNow;
}

QCoro::Task<bool> FakeMediaLibrary::hasAlbum() { co_return album; }

QCoro::Task<qint64> FakeMediaLibrary::count(bool inAlbum, std::optional<MediaKind> kind) {
    ++countCalls;
    qint64 n = 0;
    for (const MediaAsset &item : items) n += keeps(item, inAlbum, kind, albumIds) ? 1 : 0;
    co_return n;
}

QCoro::Task<QList<MediaAsset>> FakeMediaLibrary::page(bool inAlbum, std::optional<MediaKind> kind, qint64 index,
                                                      qint64 pageSize) {
    pageCalls.append({inAlbum, kind, index});
    if (holdPages) {
        // Each held page gets its own gate at the back of the queue, so `releasePage` frees them
        // oldest first.
        heldPages_.emplace_back();
        platform::VoidCompleter gate = heldPages_.back();
        co_await gate;
    }
    // Page `index` 2 with `pageSize` 50 gives items 100 to 149. Past the end, `mid` returns fewer
    // items or none.
    if (!inAlbum && !kind) co_return items.mid(index * pageSize, pageSize);
    QList<MediaAsset> matching;
    for (const MediaAsset &item : items) {
        if (keeps(item, inAlbum, kind, albumIds)) matching.append(item);
    }
    co_return matching.mid(index * pageSize, pageSize);
}

QCoro::Task<std::optional<QString>> FakeMediaLibrary::localPath(QString id) {
    if (exportGate) {
        // While `exportGate` is set, every `localPath` call waits on that same gate.
        platform::VoidCompleter gate = *exportGate;
        co_await gate;
    }
    if (!localPaths.contains(id)) co_return std::nullopt;
    co_return localPaths.value(id);
}

QCoro::Task<std::optional<QString>> FakeMediaLibrary::displayName(QString id) {
    if (!names.contains(id)) co_return std::nullopt;
    co_return names.value(id);
}

QCoro::Task<std::optional<QByteArray>> FakeMediaLibrary::thumbnail(QString id) {
    thumbnailCalls << id;
    ++thumbnailsRunning;
    // Counts the calls inside the body at once, so tests can check the peak number of thumbnails
    // in flight.
    mostThumbnailsAtOnce = std::max(mostThumbnailsAtOnce, thumbnailsRunning);
    if (holdThumbnails) {
        heldThumbnails_.emplace_back();
        platform::VoidCompleter gate = heldThumbnails_.back();
        co_await gate;
    }
    --thumbnailsRunning;
    // A thumbnail is never missing; without `picture` it is "jpeg-" followed by the id.
    if (!picture.isEmpty()) co_return picture;
    co_return QByteArray("jpeg-") + id.toUtf8();
}

QCoro::Task<void> FakeMediaLibrary::openSettings() {
    ++settingsOpened;
    co_return;
}

void FakeMediaLibrary::releasePage() {
    // With nothing held, this does nothing.
    if (heldPages_.empty()) return;
    heldPages_.front().complete({});
    heldPages_.pop_front();
    platform::drainEvents();
}

void FakeMediaLibrary::releaseThumbnails() {
    // Releasing can start new thumbnail requests that get held again. Moving the queue out first
    // sends them to a fresh queue, and the loop repeats until none are left.
    while (!heldThumbnails_.empty()) {
        auto gates = std::move(heldThumbnails_);
        heldThumbnails_.clear();
        for (auto &gate : gates) gate.complete({});
        platform::drainEvents();
    }
}

QList<MediaAsset> mediaItems(int count, const QString &prefix, qint64 newestMs) {
    QList<MediaAsset> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        MediaAsset item;
        item.id = prefix + QString::number(i);
        // Items 2, 5, 8 and so on are videos. Item i was created i seconds before `newestMs`.
        item.kind = i % 3 == 2 ? MediaKind::video : MediaKind::image;
        item.created = QDateTime::fromMSecsSinceEpoch(newestMs - qint64(i) * 1000);
        item.modified = item.created;
        item.width = 4032;
        item.height = 3024;
        if (item.kind == MediaKind::video) item.duration = std::chrono::milliseconds(65'000);
        items.append(item);
    }
    return items;
}

} // namespace hometest
