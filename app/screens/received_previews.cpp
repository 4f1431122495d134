/*
 * Turns received picture and video files into small square preview images without blocking the UI
 * thread. preview() is the entry point. It answers from the cache, or it records the file's key in
 * asked_ and queues a request. pump() starts up to maxRunning loads, taking them from the back of
 * the queue. Each load coroutine fetches a video frame when one is needed, decodes on a
 * QtConcurrent worker, and hands its result to finish(). finish() caches the image or marks the
 * key failed, starts the next queued load and emits ready(path).
 */
#include "app/screens/received_previews.h"

#include "app/screens/file_types.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quaylet {

namespace {

// The key joins path, size in bytes and modification time in milliseconds with '|', for example
// "/r/a.jpg|2048|5000". A file that changes size or time gets a new key, so it is decoded again. A
// failure is remembered only for the key it happened under.
QString previewKey(const LocalFile &file) {
    return file.path + QLatin1Char('|') + QString::number(file.size) + QLatin1Char('|') +
           QString::number(file.modified.toMSecsSinceEpoch());
}

// Runs on a worker: decodes at about the size shown (never the whole picture
// of a 50-megapixel photo) and crops to the centre square.
QImage decodeSquare(QString path, QByteArray bytes, int edge) {
    // Non-empty bytes are an encoded video frame and are decoded from memory; empty bytes mean the
    // file at path is decoded. buffer is declared before reader, so it outlives the reader that
    // may use it.
    QBuffer buffer(&bytes);
    QImageReader reader;
    if (bytes.isEmpty()) {
        // Only a regular file: reading a pipe would hold the worker forever.
        if (!QFileInfo(path).isFile()) return {};
        reader.setFileName(path);
    } else {
        reader.setDevice(&buffer);
    }
    // Applies any orientation stored in the image as it is read.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        // Scales so the shorter side lands on edge. A 4000×3000 photo at edge 256 gives a scale of
        // 256/3000 ≈ 0.085 and a decode size of about 341×256. An image whose shorter side is
        // already at most edge is decoded at full size. expandedTo keeps a very thin image at
        // least 1×1.
        const double scale = double(edge) / std::min(full.width(), full.height());
        if (scale < 1) reader.setScaledSize((QSizeF(full) * scale).toSize().expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Keeps the centred square of the shorter side: 341×256 becomes 256×256, starting at x = (341
    // − 256) / 2 = 42.
    const int side = std::min(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    // Catches decodes that still came out larger than edge, such as when the size could not be
    // read beforehand.
    if (side > edge) image = image.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Holds the owner only through a QPointer. If the ReceivedPreviews object is destroyed during a
// decode, the result is dropped rather than delivered.
QCoro::Task<void> loadReceivedPreview(QPointer<ReceivedPreviews> self, ReceivedPreviews::Request request,
                                      VideoFrameSource videoFrames) {
    std::optional<ReceivedPreview> preview;
    try {
        QByteArray bytes;
        std::optional<std::chrono::milliseconds> duration;
        bool decodable = true;
        // A video needs a frame from the source first. With no frame, or a frame with empty bytes,
        // nothing is decoded, because decodeSquare would otherwise read the video file itself.
        if (request.video) {
            const std::optional<VideoFrame> frame = co_await videoFrames(request.path);
            decodable = frame && !frame->bytes.isEmpty();
            if (frame) {
                bytes = frame->bytes;
                duration = frame->duration;
            }
        }
        if (decodable) {
            QImage image = co_await QtConcurrent::run(decodeSquare, request.path, bytes, int(ReceivedPreviews::edge));
            if (!image.isNull()) preview = ReceivedPreview{std::move(image), duration};
        }
    } catch (...) {
        // The tile keeps its icon.
    }
    // finish runs whether or not a preview came, so running_ drops and the key leaves asked_. An
    // empty optional marks the key as failed.
    if (self) self->finish(request, std::move(preview));
}

ReceivedPreviews::ReceivedPreviews(QObject *parent) : QObject(parent) {}

ReceivedPreviews::~ReceivedPreviews() = default;

const ReceivedPreview *ReceivedPreviews::preview(const LocalFile &file) {
    const QString key = previewKey(file);
    if (const ReceivedPreview *cached = cache_.object(key)) return cached;
    // A key that is in flight or has failed once is not queued again. The caller waits for ready()
    // instead.
    if (failed_.contains(key) || asked_.contains(key)) return nullptr;
    const bool video = isVideoFile(file.name);
    // Only pictures are queued, plus videos when a frame source is set. Everything else keeps its
    // icon without any request.
    if (!(isImageFile(file.name) || (video && videoFrames_))) return nullptr;
    asked_.insert(key);
    queue_.push_back({key, file.path, video});
    // Tiles scrolled past long ago are dropped; they ask again when seen.
    while (qsizetype(queue_.size()) > maxQueued) {
        asked_.remove(queue_.front().key);
        queue_.pop_front();
    }
    pump();
    return nullptr;
}

void ReceivedPreviews::pump() {
    while (running_ < maxRunning && !queue_.empty()) {
        Request request = queue_.back(); // the tile shown last is the one looked at
        queue_.pop_back();
        // Counted before the coroutine starts; finish() undoes the count.
        ++running_;
        loadReceivedPreview(QPointer<ReceivedPreviews>(this), std::move(request), videoFrames_);
    }
}

void ReceivedPreviews::finish(const Request &request, std::optional<ReceivedPreview> preview) {
    --running_;
    asked_.remove(request.key);
    if (preview) {
        // Cost is in bytes against cacheBytes (48 MiB). A 256×256 ARGB32 image costs 262144, so
        // about 192 fit. The floor of 1 keeps an empty image from costing nothing.
        const qsizetype cost = std::max<qsizetype>(1, preview->image.sizeInBytes());
        cache_.insert(request.key, new ReceivedPreview(std::move(*preview)), cost);
    } else {
        failed_.insert(request.key);
    }
    // Refills the free slot before listeners hear ready().
    pump();
    emit ready(request.path);
}

} // namespace quaylet
