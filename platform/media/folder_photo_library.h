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
    qint64 width = 0;      // as shown (orientation applied); 0 when unknown
    qint64 height = 0;
    qint64 durationMs = 0; // 0 for photos and when unknown
    // What the size probe was made for, so an unchanged file is not probed again.
    qint64 fileSize = -1;
    qint64 fileModifiedNs = 0;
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
    // The newest index, waiting for a walk under way (the first call starts one).
    QCoro::Task<std::shared_ptr<const PhotoLibraryIndex>> index();

    // Synchronous pieces, for workers.
    static PhotoLibraryAccess checkAccess(const QStringList &roots);
    static PhotoLibraryIndex buildIndex(const Options &options, std::shared_ptr<const PhotoLibraryIndex> previous);
    static bool isImageName(const QString &name);
    static bool isVideoName(const QString &name);

private:
    explicit FolderPhotoLibrary(Options options) : options_(std::move(options)) {}
    static QCoro::Task<void> runWalks(std::shared_ptr<FolderPhotoLibrary> self);
    static std::shared_ptr<const PhotoLibraryIndex> buildIndexOrKeep(const Options &options,
                                                                     std::shared_ptr<const PhotoLibraryIndex> previous);

    Options options_;
    std::shared_ptr<const PhotoLibraryIndex> snapshot_;
    bool walking_ = false;
    bool walkAgain_ = false;
    std::vector<Completer<std::shared_ptr<const PhotoLibraryIndex>>> waiters_;
};

// JPEG bytes (quality 80) of the item scaled to cover size x size, decoded
// scaled and turned upright; empty when it cannot be read. Runs synchronously.
QByteArray makeThumbnailJpeg(const PhotoLibraryItem &item, int size, const VideoDecodeLimits &limits);

} // namespace platform
