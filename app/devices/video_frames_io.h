#pragma once

#include "app/devices/video_frames.h"

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

namespace platform {
class MethodChannels;
}

namespace quaylet {

inline constexpr auto videoChannel = "quaylet/video";
inline constexpr qint64 videoPreviewEdge = 320;

// Asks the host for a preview of the video at `path`. A channel error or a
// missing handler gives none; an answer that is not a map fails with FormatError.
QCoro::Task<std::optional<VideoFrame>> readVideoFrameFromPlatform(platform::MethodChannels &channels, QString path);

// Reads one "frame" answer (null gives none; a non-map throws FormatError).
std::optional<VideoFrame> parseVideoFrame(const QVariant &answer);

} // namespace quaylet
