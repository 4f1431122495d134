/*
 * Answers "frame" by checking the path on the calling thread, then decoding a still and encoding
 * it as JPEG on a worker. The reply carries the bytes and, when it is known, the duration. Any
 * failure along the way replies success with no value.
 */
#include "platform/host_handlers/video_handler.h"

#include "platform/host_handlers/channel_arguments.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace platform {
namespace {

constexpr qint64 defaultWidth = 320;
constexpr int jpegQuality = 70;

QVariant frameAnswer(QString path, int width, VideoDecodeLimits limits) {
    // The still is fitted into a width-by-width square keeping its aspect, so width 320 gives at
    // most 320 on the longer side.
    const VideoStill still = decodeVideoStill(path, QSize(width, width), Qt::KeepAspectRatio, limits);
    const QByteArray bytes = encodeJpeg(still.image, jpegQuality);
    if (bytes.isEmpty()) return {}; // the duration alone is never sent
    QVariantMap answer;
    answer.insert(QStringLiteral("bytes"), bytes);
    if (still.durationMs) answer.insert(QStringLiteral("durationMs"), *still.durationMs);
    return answer;
}

QCoro::Task<void> replyFrame(QString path, int width, VideoDecodeLimits limits, ReplySink reply) {
    QVariant answer;
    try {
        // An exception from decoding or encoding is swallowed and answers no value, the same as an
        // empty image.
        answer = co_await QtConcurrent::run(frameAnswer, path, width, limits);
    } catch (...) {
    }
    reply(ChannelReply::success(answer));
}

} // namespace

MethodHandler makeVideoHandler(VideoDecodeLimits limits) {
    return [limits](const MethodCall &call, ReplySink reply) {
        if (call.method != QLatin1String("frame")) {
            reply(ChannelReply::notImplemented());
            return;
        }
        const QVariantMap arguments = call.argumentMap();
        const auto path = channel_arguments::text(arguments, QStringLiteral("path"));
        // Only a regular file (or a link to one) is handed to the decoder: opening a
        // pipe or a device could hold a worker for good.
        if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) {
            reply(ChannelReply::success());
            return;
        }
        qint64 width = channel_arguments::integer(arguments, QStringLiteral("width")).value_or(defaultWidth);
        // Widths outside 1 to INT_MAX fall back to 320 before the int cast.
        if (width < 1 || width > std::numeric_limits<int>::max()) width = defaultWidth;
        replyFrame(*path, int(width), limits, std::move(reply));
    };
}

} // namespace platform
