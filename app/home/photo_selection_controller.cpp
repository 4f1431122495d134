/*
 * Drives the photo picker pane. It reads media access and counts, loads the library in pages
 * (newest first) with duplicate removal, and switches filters. It also queues picked assets as
 * files to send and fills in their names and sizes in the background. `generation_` goes up on
 * each reload and filter change, so a page that arrives late triggers a fresh request instead of
 * being appended. Resolutions run at most `resolutionsAtOnce` at a time; their answers are
 * collected in `resolved_` and applied in one queued update. Thumbnails and video frames go
 * through request queues built in the constructor.
 */
#include "app/home/photo_selection_controller.h"

#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace quaylet::detail {

namespace {

using namespace std::chrono_literals;

// Delay before fetching another page when the list is still shorter than one page after a load.
constexpr auto followUpPage = 100ms;

// Limited access still allows reading the items the user shared.
bool readable(MediaAccess access) { return access == MediaAccess::granted || access == MediaAccess::limited; }

struct LibraryCounts {
    qint64 all = 0;
    qint64 images = 0;
    qint64 videos = 0;
    bool album = false;
    // Read only when the library has an album; otherwise it stays 0.
    qint64 albumCount = 0;
};

// The counts are read one after another. The first argument picks the album (`true`) or the whole
// library.
QCoro::Task<LibraryCounts> countLibrary(std::shared_ptr<MediaLibrary> media) {
    LibraryCounts counts;
    counts.all = co_await media->count(false, std::nullopt);
    counts.images = co_await media->count(false, MediaKind::image);
    counts.videos = co_await media->count(false, MediaKind::video);
    counts.album = co_await media->hasAlbum();
    if (counts.album) counts.albumCount = co_await media->count(true, std::nullopt);
    co_return counts;
}

QCoro::Task<QList<MediaAsset>> pageOf(std::shared_ptr<MediaLibrary> media, MediaFilter filter, qint64 page) {
    // The album filter selects the album. Otherwise `mediaFilterKind` narrows the whole library to
    // one kind, or to none.
    co_return co_await media->page(filter == MediaFilter::album, mediaFilterKind(filter), page,
                                   PhotoSelectionController::pageSize);
}

QSet<QString> namesOf(const QList<LocalFile> &files) {
    QSet<QString> names;
    names.reserve(files.size());
    for (const LocalFile &file : files) names.insert(file.name);
    return names;
}

// What a reload the user did not ask for may leave as it is.
bool libraryUnchanged(const HomeFields &f, MediaAccess before, const LibraryCounts &counts,
                      const QList<MediaAsset> &firstPage) {
    // Anything not loaded yet, previously unreadable, or with changed album facts counts as
    // changed.
    if (!f.mediaLoaded || !readable(before) || f.hasAlbum != counts.album || f.albumCount != counts.albumCount) {
        return false;
    }
    const auto count = [&f](std::optional<MediaKind> kind) {
        auto it = f.assetCounts.find(kind);
        // `-1` marks a missing entry.
        return it == f.assetCounts.end() ? qint64(-1) : it->second;
    };
    if (count(std::nullopt) != counts.all || count(MediaKind::image) != counts.images ||
        count(MediaKind::video) != counts.videos) {
        return false;
    }
    // A first page longer than the loaded list means items were added.
    if (firstPage.size() > f.assets.size()) return false;
    // A short first page is the whole list, so the loaded list must be exactly that long.
    if (firstPage.size() < PhotoSelectionController::pageSize && firstPage.size() != f.assets.size()) return false;
    // The loaded list is compared item by item against the fresh first page.
    return std::equal(firstPage.cbegin(), firstPage.cend(), f.assets.cbegin());
}

// More items loaded than the filter's count, or every page loaded and fewer.
bool countsContradictItems(const HomeFields &f) {
    qint64 count = f.albumCount;
    if (f.mediaFilter != MediaFilter::album) {
        const auto it = f.assetCounts.find(mediaFilterKind(f.mediaFilter));
        // A filter with no stored count counts as 0.
        count = it == f.assetCounts.end() ? 0 : it->second;
    }
    const qint64 loaded = f.assets.size();
    // For example, 40 items loaded against a count of 0 contradicts the count.
    return loaded > count || (!f.moreMedia && loaded < count);
}

qint64 lengthOf(const QString &path) {
    const QFileInfo info(path);
    // Anything that is not a regular file, or is missing, counts as length 0.
    return info.isFile() ? info.size() : 0;
}

// The file size is read on a worker thread, so the event loop does not block on it.
QCoro::Task<qint64> lengthOnWorker(QString path) { co_return co_await QtConcurrent::run(lengthOf, path); }

} // namespace

PhotoSelectionController::PhotoSelectionController(std::shared_ptr<QuayletHomeState> state,
                                                   std::shared_ptr<ReceivingController> receiving)
    : state_(std::move(state)), receiving_(std::move(receiving)) {
    std::shared_ptr<MediaLibrary> media = state_->services().media;
    // The `media` pointer is captured at construction. Without a library, each request completes
    // with no thumbnail.
    thumbnails_ = std::make_shared<ThumbnailRequests>(
        [media](QString id) -> QCoro::Task<std::optional<QByteArray>> {
            if (!media) return [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }(id);
            return media->thumbnail(std::move(id));
        },
        requestsAtOnce, answersKept);
    auto readFrame = state_->services().readVideoFrame;
    frames_ = std::make_shared<FrameRequests>(
        [readFrame](QString path) -> QCoro::Task<std::optional<VideoFrame>> {
            // Without a frame reader, each request completes with no frame.
            if (!readFrame) return [](QString) -> QCoro::Task<std::optional<VideoFrame>> { co_return std::nullopt; }(path);
            return readFrame(std::move(path));
        },
        requestsAtOnce, answersKept);
}

QCoro::Task<void> PhotoSelectionController::loadMedia(bool requestAccess, MediaReload reload) {
    auto keep = shared_from_this();
    // Waits for a library refresh already running in the receiving controller before reading the
    // library.
    if (state_->fields().libraryLoading) co_await receiving_->refreshLibrary();
    if (!state_->mounted()) co_return;
    std::shared_ptr<MediaLibrary> media = state_->services().media;
    MediaAccess access = MediaAccess::unsupported;
    if (media && requestAccess) {
        // `requestAccess` asks the user; otherwise only the current access is read.
        access = co_await media->request();
    } else if (media) {
        access = co_await media->access();
    }
    if (!state_->mounted()) co_return;
    // Captured before the update, so `libraryUnchanged` sees the access as it was before this
    // load.
    const MediaAccess before = state_->fields().mediaAccess;
    state_->update([access](HomeFields &f) { f.mediaAccess = access; });

    if (!readable(access)) {
        // The counts and items stay; the pane shows the access notice instead.
        state_->update([](HomeFields &f) { f.mediaLoaded = true; });
        co_return;
    }
    // A snapshot of the received file names at this load.
    state_->update([](HomeFields &f) { f.receivedNamesAtMediaLoad = namesOf(f.receivedFiles); });
    const LibraryCounts counts = co_await countLibrary(media);
    if (!state_->mounted()) co_return;

    if (reload == MediaReload::keepWhenUnchanged && state_->fields().mediaLoaded) {
        const MediaFilter filter = state_->fields().mediaFilter;
        const QList<MediaAsset> firstPage = co_await pageOf(media, filter, 0);
        if (!state_->mounted()) co_return;
        // The filter is checked again because the user may have switched it while the page loaded.
        if (state_->fields().mediaFilter == filter && libraryUnchanged(state_->fields(), before, counts, firstPage)) {
            co_return;
        }
    }

    // Bumping `generation_` makes pages still loading for the old list restart instead of being
    // appended.
    ++generation_;
    thumbnails_->clear();
    state_->update([&counts](HomeFields &f) {
        f.assetCounts = {{std::nullopt, counts.all}, {MediaKind::image, counts.images}, {MediaKind::video, counts.videos}};
        f.hasAlbum = counts.album;
        f.albumCount = counts.albumCount;
        // A filter on an album that no longer exists falls back to all items.
        if (!counts.album && f.mediaFilter == MediaFilter::album) f.mediaFilter = MediaFilter::all;
        f.assets.clear();
        f.mediaPage = 0;
        f.moreMedia = true;
        f.mediaLoaded = true;
    });
    // Cleared to match the emptied list, so duplicate filtering starts fresh.
    loadedIds_.clear();
    co_await loadMoreMedia();
    // The library answers from its last walk while a new one runs, so counts
    // read before a walk ended can contradict a first page read after it
    // ("0" on a chip over 40 pictures): such counts are read once more.
    if (state_->mounted() && countsContradictItems(state_->fields())) {
        const LibraryCounts again = co_await countLibrary(media);
        if (!state_->mounted()) co_return;
        state_->update([&again](HomeFields &f) {
            f.assetCounts = {{std::nullopt, again.all}, {MediaKind::image, again.images}, {MediaKind::video, again.videos}};
            f.hasAlbum = again.album;
            f.albumCount = again.albumCount;
        });
    }
}

QCoro::Task<void> PhotoSelectionController::loadMoreMedia() {
    auto keep = shared_from_this();
    const HomeFields &fields = state_->fields();
    // `mediaPageLoading` lets only one page load at a time; an exhausted or unreadable library
    // loads nothing.
    if (fields.mediaPageLoading || !fields.moreMedia || !readable(fields.mediaAccess)) co_return;
    std::shared_ptr<MediaLibrary> media = state_->services().media;
    if (!media || !state_->mounted()) co_return;
    const MediaFilter filter = fields.mediaFilter;
    const qint64 page = fields.mediaPage;
    // Snapshotted so a reload or filter change during the await can be detected.
    const quint64 generation = generation_;
    state_->update([](HomeFields &f) { f.mediaPageLoading = true; });

    const QList<MediaAsset> items = co_await pageOf(media, filter, page);
    if (!state_->mounted()) co_return;
    if (generation != generation_) {
        // Asked before the list started over: the page now wanted goes out at once.
        state_->update([](HomeFields &f) { f.mediaPageLoading = false; });
        co_await loadMoreMedia();
        co_return;
    }
    bool more = false;
    // Rebuilt when the id set and the list have drifted apart in size, for example after the list
    // was emptied elsewhere.
    if (loadedIds_.size() != state_->fields().assets.size()) {
        loadedIds_.clear();
        for (const MediaAsset &item : state_->fields().assets) loadedIds_.insert(item.id);
    }
    state_->update([this, &items, &more](HomeFields &f) {
        f.mediaPageLoading = false;
        const qsizetype before = f.assets.size();
        // A library that changed between two pages may list an item twice.
        for (const MediaAsset &item : items) {
            if (!loadedIds_.contains(item.id)) {
                loadedIds_.insert(item.id);
                f.assets.append(item);
            }
        }
        const auto newer = [](const MediaAsset &a, const MediaAsset &b) { return a.created > b.created; };
        // Pages come newest first: a sort is needed only when one does not.
        const auto tail = f.assets.begin() + std::max<qsizetype>(0, before - 1);
        if (!std::is_sorted(tail, f.assets.end(), newer)) std::stable_sort(f.assets.begin(), f.assets.end(), newer);
        f.mediaPage += 1;
        // Only an empty page ends paging.
        f.moreMedia = !items.isEmpty();
        // A page that added items but left the list shorter than one page, for example because of
        // duplicates, asks for a follow-up.
        more = !items.isEmpty() && f.assets.size() < pageSize;
    });
    if (!more) co_return;
    if (mediaTimer_) mediaTimer_->cancel();
    std::weak_ptr<PhotoSelectionController> weak = weak_from_this();
    // The callback holds only a weak pointer, so a scheduled follow-up does not keep the
    // controller alive.
    mediaTimer_ = state_->services().clock->schedule(followUpPage, [weak] {
        auto self = weak.lock();
        if (self && self->state_->mounted()) self->loadMoreMedia();
    });
}

void PhotoSelectionController::selectMediaFilter(MediaFilter filter) {
    if (filter == state_->fields().mediaFilter || !state_->mounted()) return;
    // Bumped like a reload, so an in-flight page for the old filter restarts.
    ++generation_;
    loadedIds_.clear();
    state_->update([filter](HomeFields &f) {
        f.mediaFilter = filter;
        f.assets.clear();
        f.mediaPage = 0;
        f.moreMedia = true;
    });
    loadMoreMedia();
}

platform::Completer<std::optional<QByteArray>> PhotoSelectionController::thumbnailFor(const QString &assetId) {
    return thumbnails_->request(assetId);
}

platform::Completer<std::optional<VideoFrame>> PhotoSelectionController::videoFrame(const QString &path) {
    return frames_->request(path);
}

bool PhotoSelectionController::isMediaAssetQueued(const MediaAsset &asset) const {
    return queuedMediaIds().contains(asset.id);
}

const QSet<QString> &PhotoSelectionController::queuedMediaIds() const {
    const QList<PickedFile> &picked = state_->fields().picked;
    // The cached set is reused only while `picked` still shares data with the copy it was built
    // from and has the same size; any change detaches it and forces a rebuild.
    if (picked.isSharedWith(queuedOf_) && picked.size() == queuedOf_.size()) return queuedIds_;
    queuedIds_.clear();
    for (const PickedFile &entry : picked) {
        if (entry.mediaAssetId) queuedIds_.insert(*entry.mediaAssetId);
    }
    queuedOf_ = picked;
    return queuedIds_;
}

PickedFile PhotoSelectionController::pickedFileForMediaAsset(const MediaAsset &asset) const {
    const bool video = asset.kind == MediaKind::video;
    PickedFile entry;
    // Each entry gets a fresh id, so resolution answers find exactly this entry.
    entry.id = state_->services().newUuid();
    // The name comes from the kind and creation time. For example, a photo created 1234 ms after
    // the epoch becomes "photo-1234.jpg".
    entry.file.name = (video ? QStringLiteral("video-") : QStringLiteral("photo-")) +
                      QString::number(asset.created.toMSecsSinceEpoch()) +
                      (video ? QStringLiteral(".mov") : QStringLiteral(".jpg"));
    entry.queued = true;
    entry.mediaAssetId = asset.id;
    return entry;
}

void PhotoSelectionController::toggleMediaAsset(const MediaAsset &asset) {
    if (!state_->mounted()) return;
    if (!isMediaAssetQueued(asset)) {
        const PickedFile entry = pickedFileForMediaAsset(asset);
        state_->update([&entry](HomeFields &f) { f.picked.append(entry); });
        // Only newly added entries are resolved; removing an entry needs no resolution.
        queueResolution(entry);
        return;
    }
    state_->update([&asset](HomeFields &f) {
        // Removes the first entry for this asset.
        const auto it = std::find_if(f.picked.begin(), f.picked.end(),
                                     [&asset](const PickedFile &entry) { return entry.mediaAssetId == asset.id; });
        if (it != f.picked.end()) f.picked.erase(it);
    });
}

void PhotoSelectionController::selectVisibleMedia(const QList<MediaAsset> &assets) {
    if (assets.isEmpty() || !state_->mounted()) return;
    const QSet<QString> queued = queuedMediaIds();
    QList<PickedFile> added;
    added.reserve(assets.size());
    for (const MediaAsset &asset : assets) {
        if (!queued.contains(asset.id)) added.append(pickedFileForMediaAsset(asset));
    }
    // When every visible asset is already queued, the action deselects them all. For example, 3
    // visible with 2 queued adds 1; with all 3 queued it removes 3.
    if (added.isEmpty()) {
        QSet<QString> ids;
        for (const MediaAsset &asset : assets) ids.insert(asset.id);
        state_->update([&ids](HomeFields &f) {
            f.picked.removeIf([&ids](const PickedFile &entry) { return entry.mediaAssetId && ids.contains(*entry.mediaAssetId); });
        });
        return;
    }
    state_->update([&added](HomeFields &f) { f.picked.append(added); });
    toResolve_.append(std::move(added));
    startResolutions();
}

QCoro::Task<void> PhotoSelectionController::resolveMediaFile(PickedFile entry) {
    auto keep = shared_from_this();
    if (!entry.mediaAssetId) co_return;
    std::shared_ptr<MediaLibrary> media = state_->services().media;
    if (!media) co_return;
    // Name, path and size are read one after another. A missing path leaves the size at 0.
    const std::optional<QString> name = co_await media->displayName(*entry.mediaAssetId);
    const std::optional<QString> path = co_await media->localPath(*entry.mediaAssetId);
    qint64 size = 0;
    if (path) size = co_await lengthOnWorker(*path);
    if (!state_->mounted()) co_return;
    resolved_.append({entry.id, name, size});
    // Answers arriving before the apply runs share one scheduled update.
    if (!applyScheduled_) {
        applyScheduled_ = true;
        later(&PhotoSelectionController::applyResolved);
    }
}

void PhotoSelectionController::later(void (PhotoSelectionController::*step)()) {
    // Queued on the application object, so the step runs in a later event-loop turn. If the
    // controller is gone by then, the weak pointer skips it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), step] {
            if (auto self = weak.lock()) ((*self).*step)();
        },
        Qt::QueuedConnection);
}

void PhotoSelectionController::applyResolved() {
    applyScheduled_ = false;
    if (resolved_.isEmpty() || !state_->mounted()) return;
    // Taken out whole, so answers arriving during the update start a new batch.
    const QList<Resolved> answers = std::exchange(resolved_, {});
    state_->update([&answers](HomeFields &f) {
        QHash<QString, qsizetype> rows;
        rows.reserve(f.picked.size());
        for (qsizetype i = 0; i < f.picked.size(); ++i) rows.insert(f.picked[i].id, i);
        for (const Resolved &answer : answers) {
            // The same entry, not another of the same item queued since.
            const auto row = rows.constFind(answer.entryId);
            // An entry removed since it was queued is skipped.
            if (row == rows.cend()) continue;
            PickedFile &picked = f.picked[*row];
            if (answer.name) picked.displayName = answer.name;
            // A size of 0 (no file found) leaves the entry's own size in place.
            if (answer.size > 0) picked.sizeOverride = answer.size;
        }
    });
}

void PhotoSelectionController::queueResolution(const PickedFile &entry) {
    toResolve_.append(entry);
    startResolutions();
}

void PhotoSelectionController::startResolutions() {
    // Starts queued resolutions until `resolutionsAtOnce` are running; each one that finishes
    // calls back here to refill.
    while (resolving_ < resolutionsAtOnce && !toResolve_.isEmpty()) {
        ++resolving_;
        resolveQueued(toResolve_.takeFirst());
    }
}

QCoro::Task<void> PhotoSelectionController::resolveQueued(PickedFile entry) {
    auto keep = shared_from_this();
    // Each resolution begins in a turn of its own, never inside the caller's.
    platform::VoidCompleter turn;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [turn]() mutable { turn.complete({}); }, Qt::QueuedConnection);
    // Waits one event-loop turn, so the starting loop in `startResolutions` never runs a
    // resolution itself.
    co_await turn;
    QCoro::Task<void> resolving = resolveMediaFile(entry);
    co_await std::move(resolving);
    // The slot is freed after the resolution ends, then the next queued entry starts.
    --resolving_;
    startResolutions();
}

QCoro::Task<void> PhotoSelectionController::openMediaSettings() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        if (auto media = state_->services().media) co_await media->openSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && state_->mounted()) {
        co_await state_->reportFailure(QStringLiteral("Could not open the photo access settings."), failure);
    }
    // Reloads afterwards whether or not the settings opened, so a changed permission shows.
    co_await loadMedia();
}

QCoro::Task<void> PhotoSelectionController::manageLimitedPhotos() {
    auto keep = shared_from_this();
    // The library is reloaded after the user edits the limited selection.
    co_await loadMedia();
}

void PhotoSelectionController::dispose() {
    // Stops a pending follow-up page load.
    if (mediaTimer_) mediaTimer_->cancel();
    mediaTimer_.reset();
}

} // namespace quaylet::detail
