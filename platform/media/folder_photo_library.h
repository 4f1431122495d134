#pragma once

#include "platform/async.h"
#include "platform/media/video_frame_decoder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {

// One file of the library.
struct PhotoLibraryItem {
    QString id;   // opaque: a hash of its root and relative path
    QString path; // absolute
    bool video = false;
    bool inAlbum = false;
    qint64 createdMs = 0;  // whole seconds since the epoch x 1000
    qint64 modifiedMs = 0; // the same
    // Measured only for the items of a page asked for (FolderPhotoLibrary::
    // withSizes); 0 in the index itself.
    qint64 width = 0;      // as shown (orientation applied); 0 when unknown
    qint64 height = 0;
    qint64 durationMs = 0; // 0 for photos and when unknown
    // The file as the walk found it: a measurement holds while these do.
    qint64 fileSize = -1;
    qint64 fileModifiedNs = 0;
};

// What measuring one file found.
struct PhotoLibraryItemSize {
    qint64 fileSize = -1;
    qint64 fileModifiedNs = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 durationMs = 0;
};

// A snapshot of the library, newest first (ties by path, so pages are stable).
struct PhotoLibraryIndex {
    QList<PhotoLibraryItem> items;
    QHash<QString, qsizetype> positionById;
    bool hasAlbum = false;

    const PhotoLibraryItem *find(const QString &id) const;
};

// When a file entered the library and when it last changed.
struct FileTimes {
    QDateTime created;
    QDateTime modified;
};
using FileTimesReader = std::function<FileTimes(const QFileInfo &)>;

// The birth time where the file system keeps one, else the modification time.
FileTimes readFileTimes(const QFileInfo &file);

enum class PhotoLibraryAccess { granted, denied };

// The photo library over the user's picture and video folders. The index is
// built on a worker and cached; refresh() walks again (the application asks for
// the access state at every reload of its library view, which starts a walk).
// A walk only lists files; sizes and durations are measured for the items of a
// page when it is asked for, and kept while the file stays as it was.
class FolderPhotoLibrary : public std::enable_shared_from_this<FolderPhotoLibrary> {
public:
    struct Options {
        QStringList roots;
        FileTimesReader fileTimes = readFileTimes;
        VideoDecodeLimits videoLimits;
    };

    static std::shared_ptr<FolderPhotoLibrary> create(Options options);

    const QStringList &roots() const { return options_.roots; }
    const VideoDecodeLimits &videoLimits() const { return options_.videoLimits; }

    // Starts a walk on a worker; a request during a walk runs one more walk after it.
    void refresh();
    // The last index at once, also while a walk runs; only before the first
    // walk has ended is it waited for (the first call starts it).
    QCoro::Task<std::shared_ptr<const PhotoLibraryIndex>> index();
    // The index once the walks under way (if any) have ended.
    QCoro::Task<std::shared_ptr<const PhotoLibraryIndex>> walked();
    // `items` with their sizes and durations, measured on a worker for the
    // files that were not measured as they are now.
    QCoro::Task<QList<PhotoLibraryItem>> withSizes(QList<PhotoLibraryItem> items);
    // Files measured so far (a diagnostic for tests and benchmarks).
    qsizetype measuredFiles() const { return sizes_.size(); }

    // Synchronous pieces, for workers.
    static PhotoLibraryAccess checkAccess(const QStringList &roots);
    // Walks every root; a folder that cannot be read or vanished during the
    // walk is passed over with what lies below it.
    static PhotoLibraryIndex buildIndex(const Options &options);
    static PhotoLibraryItemSize measure(const PhotoLibraryItem &item, const VideoDecodeLimits &limits);
    static bool isImageName(const QString &name);
    static bool isVideoName(const QString &name);

private:
    explicit FolderPhotoLibrary(Options options) : options_(std::move(options)) {}
    static QCoro::Task<void> runWalks(std::shared_ptr<FolderPhotoLibrary> self);
    static std::shared_ptr<const PhotoLibraryIndex> buildIndexOrKeep(const Options &options,
                                                                     std::shared_ptr<const PhotoLibraryIndex> previous);
    void forgetSizesNotIn(const PhotoLibraryIndex &index);

    Options options_;
    std::shared_ptr<const PhotoLibraryIndex> snapshot_;
    bool walking_ = false;
    bool walkAgain_ = false;
    std::vector<Completer<std::shared_ptr<const PhotoLibraryIndex>>> waiters_;
    QHash<QString, PhotoLibraryItemSize> sizes_; // by path, main thread only
};

// JPEG bytes (quality 80) of the item scaled to cover size x size, decoded
// scaled and turned upright; empty when it cannot be read. Runs synchronously.
QByteArray makeThumbnailJpeg(const PhotoLibraryItem &item, int size, const VideoDecodeLimits &limits);

} // namespace platform
