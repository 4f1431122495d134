/*
 * Builds and caches a listing of the photos and videos under the library roots, and measures them
 * only when asked. refresh starts runWalks, which runs buildIndex on a worker, swaps in the new
 * snapshot on return and then answers every caller parked in walked. If refresh is called during a
 * walk, the walk is run once more rather than a second walk being started beside it. withSizes
 * measures items on a worker, caching each measurement by path together with the file size and
 * modification time it was taken at; every finished walk drops the cached measurements for paths
 * that are gone.
 */
#include "platform/media/folder_photo_library.h"

#include "platform/media/file_extensions.h"
#include "platform/media/photo_library_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include <qcoro/qcorofuture.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The id is the first 32 hex digits of a SHA-256 over the root, a NUL byte and the relative path,
// so the boundary between the two parts is hashed too; the same file reached under two roots gets
// two ids.
QString itemId(const QString &root, const QString &relativePath) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(root.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(relativePath.toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(32));
}

// Whole seconds, the fraction cut toward zero, times 1000.
qint64 wholeSecondsMs(const QDateTime &time) {
    if (!time.isValid()) return 0;
    // For example, 12'345 ms becomes 12'000 and -1'500 becomes -1'000.
    return time.toMSecsSinceEpoch() / 1000 * 1000;
}

QSize shownImageSize(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid()) return {};
    // Rotate90 is set for every orientation with a quarter turn (270 included), so width and
    // height are swapped to match the picture as shown.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return size;
}

QString qtPath(const fs::path &path) { return QFile::decodeName(path.c_str()); }

bool isHidden(const fs::path &path) {
    const auto name = path.filename().native();
    // Dot-named folders are skipped as well, so the walk never goes below them.
    return !name.empty() && name.front() == '.';
}

qint64 modifiedNs(const fs::path &path) {
    struct stat info {};
    // lstat reads the entry itself, not a link's target; a failed call gives 0. Together with the
    // size, this nanosecond time decides whether a cached measurement still fits the file.
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

void addFile(const fs::path &file, const QString &root, const fs::path &rootPath, const FolderPhotoLibrary::Options &options,
             PhotoLibraryIndex &index) {
    const QString name = qtPath(file.filename());
    const bool video = FolderPhotoLibrary::isVideoName(name);
    // Files of any other kind are not listed.
    if (!video && !FolderPhotoLibrary::isImageName(name)) return;
    PhotoLibraryItem item;
    item.path = qtPath(file);
    const QString relative = qtPath(file.lexically_relative(rootPath));
    item.id = itemId(root, relative);
    item.video = video;
    // True for a file at any depth under the album folder, but only where that folder lies
    // directly under the root.
    item.inAlbum = relative.startsWith(QLatin1String(photoAlbumFolderName) + '/');
    const QFileInfo info(item.path);
    const FileTimes times = options.fileTimes(info);
    item.createdMs = wholeSecondsMs(times.created);
    // A file without a valid modification time counts as modified when it was created.
    item.modifiedMs = times.modified.isValid() ? wholeSecondsMs(times.modified) : item.createdMs;
    item.fileSize = info.size();
    item.fileModifiedNs = modifiedNs(file);
    index.items.append(std::move(item));
}

void walkRoot(const QString &root, const FolderPhotoLibrary::Options &options, PhotoLibraryIndex &index) {
    const fs::path rootPath = QFile::encodeName(root).toStdString();
    std::error_code error;
    // A root that is missing, is a link, or is not a folder adds nothing; hasAlbum is set only
    // when the album folder is a real folder.
    if (!fs::is_directory(fs::symlink_status(rootPath, error))) return;
    if (fs::is_directory(fs::symlink_status(rootPath / photoAlbumFolderName, error))) index.hasAlbum = true;

    // Folder by folder, so one that cannot be read (or vanished meanwhile)
    // costs only itself. No link is followed: a link could lead the walk
    // outside the library or round in a loop.
    std::vector<fs::path> folders{rootPath};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        fs::directory_iterator it(folder, error);
        // The first iteration error ends this folder's listing; the error is cleared below so that
        // the next folder on the stack starts clean.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::path &path = it->path();
            if (isHidden(path)) continue;
            std::error_code statusError;
            const auto status = it->symlink_status(statusError);
            if (statusError) continue;
            if (fs::is_directory(status)) folders.push_back(path);
            else if (fs::is_regular_file(status)) addFile(path, root, rootPath, options, index);
        }
        error.clear();
    }
}

} // namespace

const PhotoLibraryItem *PhotoLibraryIndex::find(const QString &id) const {
    const auto found = positionById.constFind(id);
    // Positions index into items, so the pointer is valid only while this index lives.
    return found == positionById.constEnd() ? nullptr : &items[*found];
}

FileTimes readFileTimes(const QFileInfo &file) {
    const QDateTime modified = file.lastModified();
    const QDateTime born = file.birthTime();
    return FileTimes{born.isValid() ? born : modified, modified};
}

bool FolderPhotoLibrary::isImageName(const QString &name) { return isPhotoFileName(name); }

bool FolderPhotoLibrary::isVideoName(const QString &name) { return isVideoFileName(name); }

std::shared_ptr<FolderPhotoLibrary> FolderPhotoLibrary::create(Options options) {
    // The constructor is private, which rules out make_shared; this ensures the library is always
    // owned by a shared_ptr, as shared_from_this needs.
    return std::shared_ptr<FolderPhotoLibrary>(new FolderPhotoLibrary(std::move(options)));
}

PhotoLibraryAccess FolderPhotoLibrary::checkAccess(const QStringList &roots) {
    for (const QString &root : roots) {
        const QFileInfo info(root);
        if (!info.exists()) continue; // an absent folder is an empty library
        // Absent roots are skipped, so an empty list or a list of absent folders gives granted; an
        // existing root that is no folder, cannot be listed, or cannot be entered denies the whole
        // library.
        if (!info.isDir() || !QDir(root).isReadable() || !info.isExecutable()) return PhotoLibraryAccess::denied;
    }
    return PhotoLibraryAccess::granted;
}

PhotoLibraryIndex FolderPhotoLibrary::buildIndex(const Options &options) {
    PhotoLibraryIndex index;
    for (const QString &root : options.roots) walkRoot(root, options, index);
    // Newest first; equal times are ordered by ascending path. The positions are filled only after
    // sorting, so they match the final order.
    std::sort(index.items.begin(), index.items.end(), [](const PhotoLibraryItem &a, const PhotoLibraryItem &b) {
        if (a.createdMs != b.createdMs) return a.createdMs > b.createdMs;
        return a.path < b.path;
    });
    for (qsizetype i = 0; i < index.items.size(); ++i) index.positionById.insert(index.items[i].id, i);
    return index;
}

std::shared_ptr<const PhotoLibraryIndex>
FolderPhotoLibrary::buildIndexOrKeep(const Options &options, std::shared_ptr<const PhotoLibraryIndex> previous) {
    try {
        // Any exception from the walk counts as a failure.
        return std::make_shared<const PhotoLibraryIndex>(buildIndex(options));
    } catch (...) {
        // A failed walk keeps the index it had (an empty one the first time): the
        // calls waiting for it must still be answered.
        return previous ? previous : std::make_shared<const PhotoLibraryIndex>();
    }
}

void FolderPhotoLibrary::refresh() {
    // walking_ keeps a second runWalks from starting; the flag makes the running one loop once
    // more.
    if (walking_) {
        walkAgain_ = true;
        return;
    }
    walking_ = true;
    // The task is not awaited; the shared pointer it holds keeps the library alive across its
    // suspensions.
    runWalks(shared_from_this());
}

QCoro::Task<void> FolderPhotoLibrary::runWalks(std::shared_ptr<FolderPhotoLibrary> self) {
    do {
        self->walkAgain_ = false;
        // The worker gets its own copies of the options and of the previous snapshot; snapshot_
        // itself is replaced only here, after the await.
        const Options options = self->options_;
        const std::shared_ptr<const PhotoLibraryIndex> previous = self->snapshot_;
        QFuture<std::shared_ptr<const PhotoLibraryIndex>> walk =
            QtConcurrent::run(&FolderPhotoLibrary::buildIndexOrKeep, options, previous);
        std::shared_ptr<const PhotoLibraryIndex> next = co_await walk;
        self->snapshot_ = std::move(next);
        self->forgetSizesNotIn(*self->snapshot_);
    } while (self->walkAgain_);
    self->walking_ = false;
    // The waiters are moved out before being answered, so a waiter that calls walked or refresh
    // again lands in a fresh list. They are answered only after the last walk ends, so they see
    // the newest index.
    auto waiters = std::move(self->waiters_);
    self->waiters_.clear();
    for (auto &waiter : waiters) waiter.complete(self->snapshot_);
}

QCoro::Task<std::shared_ptr<const PhotoLibraryIndex>> FolderPhotoLibrary::index() {
    // Before the first walk ends there is no snapshot to return, so the call waits through walked.
    if (!snapshot_ && !walking_) refresh();
    // A copy: GCC 12 moves from a member named in co_return, which emptied the cache.
    if (snapshot_) co_return std::shared_ptr<const PhotoLibraryIndex>(snapshot_);
    co_return co_await walked();
}

QCoro::Task<std::shared_ptr<const PhotoLibraryIndex>> FolderPhotoLibrary::walked() {
    if (!snapshot_ && !walking_) refresh();
    // When no walk is running the snapshot is already final; when refresh has just started one,
    // walking_ is now true and the call waits.
    if (!walking_) co_return std::shared_ptr<const PhotoLibraryIndex>(snapshot_);
    Completer<std::shared_ptr<const PhotoLibraryIndex>> done;
    waiters_.push_back(done);
    co_return co_await done;
}

PhotoLibraryItemSize FolderPhotoLibrary::measure(const PhotoLibraryItem &item, const VideoDecodeLimits &limits) {
    // The measurement carries the file size and modification time from the walk, and withSizes
    // compares these before reusing it.
    PhotoLibraryItemSize size{item.fileSize, item.fileModifiedNs};
    if (item.video) {
        if (const auto video = probeVideo(item.path, limits)) {
            size.width = video->size.width();
            size.height = video->size.height();
            // A video that cannot be probed keeps width and height 0; a missing duration is stored
            // as 0.
            size.durationMs = video->durationMs.value_or(0);
        }
    } else {
        const QSize shown = shownImageSize(item.path);
        size.width = shown.width();
        size.height = shown.height();
    }
    return size;
}

namespace {

// The items and limits arrive by value so that the worker works on its own copies.
QList<PhotoLibraryItemSize> measureAll(QList<PhotoLibraryItem> items, VideoDecodeLimits limits) {
    QList<PhotoLibraryItemSize> sizes;
    sizes.reserve(items.size());
    for (const PhotoLibraryItem &item : items) sizes.append(FolderPhotoLibrary::measure(item, limits));
    return sizes;
}

bool measuresFile(const PhotoLibraryItemSize &size, const PhotoLibraryItem &item) {
    return size.fileSize == item.fileSize && size.fileModifiedNs == item.fileModifiedNs;
}

} // namespace

QCoro::Task<QList<PhotoLibraryItem>> FolderPhotoLibrary::withSizes(QList<PhotoLibraryItem> items) {
    auto self = shared_from_this();
    QList<PhotoLibraryItem> unmeasured;
    for (const PhotoLibraryItem &item : items) {
        const auto known = sizes_.constFind(item.path);
        // An item is measured again when it has no cached entry, or when its file size or
        // modification time differs from the cached one.
        if (known == sizes_.constEnd() || !measuresFile(*known, item)) unmeasured.append(item);
    }
    if (!unmeasured.isEmpty()) {
        const QList<PhotoLibraryItemSize> measured =
            co_await QtConcurrent::run(measureAll, unmeasured, self->options_.videoLimits);
        // measured lines up with unmeasured by position.
        for (qsizetype i = 0; i < unmeasured.size(); ++i) self->sizes_.insert(unmeasured[i].path, measured[i]);
    }
    for (PhotoLibraryItem &item : items) {
        const auto known = self->sizes_.constFind(item.path);
        // An item without a fitting measurement keeps its zeros.
        if (known == self->sizes_.constEnd() || !measuresFile(*known, item)) continue;
        item.width = known->width;
        item.height = known->height;
        item.durationMs = known->durationMs;
    }
    co_return items;
}

void FolderPhotoLibrary::forgetSizesNotIn(const PhotoLibraryIndex &index) {
    QSet<QString> paths;
    for (const PhotoLibraryItem &item : index.items) paths.insert(item.path);
    // Entries are keyed by path, so any path missing from the new index loses its measurement.
    sizes_.removeIf([&paths](const auto &entry) { return !paths.contains(entry.key()); });
}

QByteArray makeThumbnailJpeg(const PhotoLibraryItem &item, int size, const VideoDecodeLimits &limits) {
    constexpr int quality = 80;
    const QSize bound(size, size);
    if (item.video) {
        return encodeJpeg(decodeVideoStill(item.path, bound, Qt::KeepAspectRatioByExpanding, limits).image, quality);
    }
    QImageReader reader(item.path);
    reader.setAutoTransform(true);
    // Covering a square does not depend on the orientation, so the stored size serves.
    const QSize stored = reader.size();
    // With KeepAspectRatioByExpanding a 4000x3000 picture asked at 256 is decoded at about
    // 341x256, covering the square; when the stored size is unknown the picture is read at full
    // size.
    if (stored.isValid()) reader.setScaledSize(scaledWithin(stored, bound, Qt::KeepAspectRatioByExpanding));
    return encodeJpeg(reader.read(), quality);
}

} // namespace platform
