/*
 * Turns the host's answer to a "frame" call on the video channel into a VideoFrame.
 * readVideoFrameFromPlatform sends the path and the preview edge, turns channel and
 * missing-handler failures into none, and hands the answer to parseVideoFrame. A FormatError from
 * parseVideoFrame for a non-map answer is not caught, so it passes out of the task.
 */
#include "app/devices/video_frames_io.h"

#include "platform/channels.h"
#include "platform/errors.h"

namespace quaylet {

std::optional<VideoFrame> parseVideoFrame(const QVariant &answer) {
    if (answer.isNull()) return std::nullopt;
    if (answer.typeId() != QMetaType::QVariantMap)
        throw platform::FormatError(QStringLiteral("The video preview answer is not a map."));
    const QVariantMap map = answer.toMap();
    const QVariant bytes = map.value(QStringLiteral("bytes"));
    // A map without a byte-array "bytes" entry gives none rather than an error, so a returned
    // frame always carries its image.
    if (bytes.typeId() != QMetaType::QByteArray) return std::nullopt;
    VideoFrame frame{bytes.toByteArray(), std::nullopt};
    const QVariant duration = map.value(QStringLiteral("durationMs"));
    // Only an Int or LongLong of at least 1 is kept as the duration; for example 0, -5 or a double
    // leaves it absent.
    const bool integer = duration.typeId() == QMetaType::LongLong || duration.typeId() == QMetaType::Int;
    if (integer && duration.toLongLong() >= 1) frame.duration = std::chrono::milliseconds(duration.toLongLong());
    return frame;
}

QCoro::Task<std::optional<VideoFrame>> readVideoFrameFromPlatform(platform::MethodChannels &channels, QString path) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    arguments.insert(QStringLiteral("width"), videoPreviewEdge);
    QVariant answer;
    try {
        answer = co_await channels.invokeMethod(QString::fromLatin1(videoChannel), QStringLiteral("frame"), arguments);
    } catch (const platform::ChannelError &) {
        co_return std::nullopt;
    } catch (const platform::MissingHandlerError &) {
        co_return std::nullopt;
    }
    co_return parseVideoFrame(answer);
}

} // namespace quaylet
