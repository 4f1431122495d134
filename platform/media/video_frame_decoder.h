#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <optional>

namespace platform {

// Bounds on the work one video file may cause. Files come from peers, so a
// crafted one must neither run forever nor make the decoder allocate without
// limit; 8K video (8192 x 4320) still passes.
struct VideoDecodeLimits {
    std::chrono::milliseconds deadline{15000};
    qint64 maxPixels = 8192LL * 4320;
};

// The containers a video file may be read as. Anything else (playlists, concat
// scripts, image sequences, raw streams) is refused, so a received file can
// never make the decoder open another file or a network address.
extern const char *const videoContainerWhitelist;

struct VideoProbe {
    QSize size; // as shown: rotation and pixel aspect applied
    // Playing time in whole milliseconds, cut toward zero; none when the file
    // gives no positive duration.
    std::optional<qint64> durationMs;
};

struct VideoStill {
    QImage image; // upright; null when no frame could be made
    std::optional<qint64> durationMs;
};

// These run synchronously and may take long: call them on a worker thread.

// Size and duration of the first video stream, without decoding pictures.
std::optional<VideoProbe> probeVideo(const QString &path, const VideoDecodeLimits &limits = {});

// The frame at half the duration (at the start when the duration is unknown),
// turned upright and scaled to `bound` with `mode` (KeepAspectRatio fits inside,
// KeepAspectRatioByExpanding covers it), never enlarged.
VideoStill decodeVideoStill(const QString &path, QSize bound, Qt::AspectRatioMode mode,
                            const VideoDecodeLimits &limits = {});

// JPEG bytes of `image` at `quality` (0-100); empty when encoding fails.
QByteArray encodeJpeg(const QImage &image, int quality);

// `size` scaled to `bound` with `mode`, never larger than `size`, at least 1x1.
QSize scaledWithin(QSize size, QSize bound, Qt::AspectRatioMode mode);

} // namespace platform
