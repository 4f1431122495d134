#pragma once

#include "app/devices/video_frames.h"
#include "app/transfer/received_files.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <deque>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet {

// A preview still of a received video, or none (pending answers are awaited).
using VideoFrameSource = std::function<QCoro::Task<std::optional<VideoFrame>>(QString path)>;

// What a received file's tile shows in place of its icon.
struct ReceivedPreview {
    QImage image; // square, cropped to fill
    std::optional<std::chrono::milliseconds> duration; // videos whose frame carries one
};

// The pictures of the received-files browser: images (and video frames) are
// decoded scaled and cropped to a square on a worker, a few at a time, the
// most recently asked first, and kept in a bounded cache. A file that cannot
// be decoded is not asked for again; its tile keeps its icon.
class ReceivedPreviews : public QObject {
    Q_OBJECT
public:
    static constexpr int edge = 256; // device pixels: a 128-wide tile on a 2x screen
    static constexpr int maxRunning = 2;
    static constexpr qsizetype maxQueued = 256;
    static constexpr qsizetype cacheBytes = 48 * 1024 * 1024;

    explicit ReceivedPreviews(QObject *parent = nullptr);
    ~ReceivedPreviews() override;

    // Without a source, videos keep their icon.
    void setVideoFrameSource(VideoFrameSource source) { videoFrames_ = std::move(source); }

    // The preview when it is ready; otherwise it is asked for (pictures and
    // videos only) and ready() tells when it came.
    const ReceivedPreview *preview(const LocalFile &file);
    int running() const { return running_; }

signals:
    void ready(const QString &path);

private:
    struct Request {
        QString key;
        QString path;
        bool video = false;
    };
    friend QCoro::Task<void> loadReceivedPreview(QPointer<ReceivedPreviews>, ReceivedPreviews::Request, VideoFrameSource);

    void pump();
    void finish(const Request &request, std::optional<ReceivedPreview> preview);

    VideoFrameSource videoFrames_;
    QCache<QString, ReceivedPreview> cache_{cacheBytes};
    QSet<QString> failed_;
    QSet<QString> asked_; // queued or running
    std::deque<Request> queue_;
    int running_ = 0;
};

} // namespace quaylet
