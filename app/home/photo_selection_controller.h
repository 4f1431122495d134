#pragma once

#include "app/devices/media_library.h"
#include "app/devices/video_frames.h"
#include "app/home/latest_first_requests.h"
#include "app/home/transfer_item.h"
#include "app/screens/media_filter.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
class TimerHandle;
}

namespace quaylet::detail {

class QuayletHomeState;
class ReceivingController;

// How a library load treats what is loaded already.
enum class MediaReload {
    // The user asked: everything starts over from the first page.
    startOver,
    // A load the user did not ask for (a return to the foreground, the My
    // Files tab, a changed received list): items, paging and thumbnails stay
    // when access, counts, album and the first page are as they were.
    keepWhenUnchanged,
};

using ThumbnailRequests = LatestFirstRequests<std::optional<QByteArray>>;
using FrameRequests = LatestFirstRequests<std::optional<VideoFrame>>;

// The photo library of the send pane: access, counts, the items page by
// page newest first for the chosen filter, thumbnails and video frames, and
// library items in the send queue.
class PhotoSelectionController : public std::enable_shared_from_this<PhotoSelectionController> {
public:
    static constexpr int pageSize = 100;
    static constexpr int requestsAtOnce = 4;
    static constexpr int answersKept = 2000;
    static constexpr int resolutionsAtOnce = 16;

    PhotoSelectionController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<ReceivingController> receiving);

    // Reads access, counts and the first page. Never fails.
    QCoro::Task<void> loadMedia(bool requestAccess = false, MediaReload reload = MediaReload::startOver);
    // The next page, unless one is on its way or none is left. Never fails.
    QCoro::Task<void> loadMoreMedia();
    void selectMediaFilter(MediaFilter filter);

    // The memoised thumbnail of an item, and of a received video its preview
    // frame. The requests tell their views when answers come in.
    platform::Completer<std::optional<QByteArray>> thumbnailFor(const QString &assetId);
    platform::Completer<std::optional<VideoFrame>> videoFrame(const QString &path);
    ThumbnailRequests &thumbnails() { return *thumbnails_; }
    FrameRequests &frames() { return *frames_; }

    void toggleMediaAsset(const MediaAsset &asset);
    bool isMediaAssetQueued(const MediaAsset &asset) const;
    // The ids of the library items in the queue, for views that ask per
    // tile; made again only after the pick list changed.
    const QSet<QString> &queuedMediaIds() const;
    // Queues every item of `assets` that is not queued, or, when all are,
    // takes them all out.
    void selectVisibleMedia(const QList<MediaAsset> &assets);
    PickedFile pickedFileForMediaAsset(const MediaAsset &asset) const;
    // Fills in the entry's name and size from the library. Never fails. The
    // answers of many resolutions are applied together, once per turn of the
    // event loop.
    QCoro::Task<void> resolveMediaFile(PickedFile entry);

    QCoro::Task<void> openMediaSettings();
    QCoro::Task<void> manageLimitedPhotos();

    // The screen goes: the follow-up page timer stops.
    void dispose();

private:
    struct Resolved {
        QString entryId;
        std::optional<QString> name;
        qint64 size = 0;
    };
    // Queued items wait here for their resolution, a few running at a time,
    // so that selecting thousands of items neither floods the host with
    // exports nor holds up the window.
    void queueResolution(const PickedFile &entry);
    void startResolutions();
    QCoro::Task<void> resolveQueued(PickedFile entry);
    void applyResolved();
    void later(void (PhotoSelectionController::*step)());

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<ReceivingController> receiving_;
    std::shared_ptr<ThumbnailRequests> thumbnails_;
    std::shared_ptr<FrameRequests> frames_;
    std::shared_ptr<platform::TimerHandle> mediaTimer_;
    // Grows with every reset of the item list; a page asked before one is dropped.
    quint64 generation_ = 0;
    QSet<QString> loadedIds_; // the ids of the loaded items
    // queuedMediaIds() of the pick list below: a copy shares the list's data
    // until the list changes, so sharing says the ids still hold.
    mutable QList<PickedFile> queuedOf_;
    mutable QSet<QString> queuedIds_;
    QList<PickedFile> toResolve_;
    int resolving_ = 0;
    QList<Resolved> resolved_;
    bool applyScheduled_ = false;
};

} // namespace quaylet::detail
