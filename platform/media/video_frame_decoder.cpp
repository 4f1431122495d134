/*
 * Opens a local video file through FFmpeg, allowing only the file protocol and a fixed set of
 * containers, and picks its best video stream for size, rotation and duration. probeVideo stops
 * there. decodeVideoStill goes on to decode the frame nearest half the duration, then scales it to
 * the shown size and turns it upright. A single Deadline per call covers opening, reading stream
 * info and the decode loop: FFmpeg's interrupt callback polls it, and the loops check it between
 * steps. Each FFmpeg object is owned by a unique_ptr with its matching free function, so every
 * early return releases it.
 */
#include "platform/media/video_frame_decoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTransform>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Passed as format_whitelist, so avformat_open_input refuses any container whose name is not in
// this comma-separated list.
const char *const videoContainerWhitelist = "mov,mp4,matroska,webm,avi,mpegts,mpeg,asf,flv,ogg";

namespace {

using Clock = std::chrono::steady_clock;

// An absolute point in time, so one limit spans every step of a call instead of restarting for
// each step.
struct Deadline {
    Clock::time_point at;
    bool passed() const { return Clock::now() >= at; }
};

// FFmpeg polls this during blocking I/O, and a nonzero result makes the pending operation fail;
// `opaque` is the Deadline given to openLocalFile, which must outlive the context.
int interruptWhenLate(void *opaque) { return static_cast<const Deadline *>(opaque)->passed() ? 1 : 0; }

struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct ScalerFreer {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// An opened file with its first real video stream.
struct OpenedVideo {
    FormatPtr format;
    AVStream *stream = nullptr;
    const AVCodec *codec = nullptr;
    int rotation = 0; // clockwise quarter turns x 90 that make the picture upright
    // Microseconds (AV_TIME_BASE units); empty when neither container nor stream gives a positive
    // duration.
    std::optional<qint64> durationUs;
};

FormatPtr openLocalFile(const QString &path, Deadline *deadline) {
    AVFormatContext *context = avformat_alloc_context();
    if (!context) return nullptr;
    // Set before opening so the open itself can be interrupted.
    context->interrupt_callback = AVIOInterruptCB{interruptWhenLate, deadline};
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", videoContainerWhitelist, 0);
    // An explicit "file:" URL: a path is never read as another protocol's address.
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    // Options that avformat_open_input did not consume are left in the dictionary and freed here.
    av_dict_free(&options);
    if (opened < 0) return nullptr; // avformat_open_input frees the context on failure
    return FormatPtr(context);
}

int uprightRotation(const AVStream *stream) {
    const auto *matrix = reinterpret_cast<const int32_t *>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double counterClockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterClockwise)) return 0;
    // The display matrix gives a counterclockwise angle, so negating it gives the clockwise turn
    // that rights the picture, rounded to quarters. For example, -90 gives 1 quarter (90), and 270
    // gives -3, which the modulo maps to 1 (90).
    const int quarters = int(std::lround(-counterClockwise / 90.0));
    return ((quarters % 4) + 4) % 4 * 90;
}

std::optional<qint64> durationUs(const AVFormatContext *format, const AVStream *stream) {
    // The container duration is already in microseconds; the stream's is in its own time_base and
    // is rescaled.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) return format->duration;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
    return std::nullopt;
}

std::optional<OpenedVideo> openVideo(const QString &path, const VideoDecodeLimits &limits, Deadline *deadline) {
    OpenedVideo video;
    video.format = openLocalFile(path, deadline);
    if (!video.format) return std::nullopt;
    // The deadline is checked too, since stream probing can end late without reporting an error.
    if (avformat_find_stream_info(video.format.get(), nullptr) < 0 || deadline->passed()) return std::nullopt;
    const int index = av_find_best_stream(video.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &video.codec, 0);
    if (index < 0 || !video.codec) return std::nullopt;
    video.stream = video.format->streams[index];
    // Cover art of a sound file is not a video.
    if (video.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) return std::nullopt;
    const AVCodecParameters *parameters = video.stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0) return std::nullopt;
    // The product is computed in 64 bits so large dimensions cannot overflow; 8192 x 4320 =
    // 35,389,440 equals the default limit and passes.
    if (qint64(parameters->width) * parameters->height > limits.maxPixels) return std::nullopt;
    video.rotation = uprightRotation(video.stream);
    video.durationUs = durationUs(video.format.get(), video.stream);
    return video;
}

QSize shownSize(const OpenedVideo &video) {
    const AVCodecParameters *parameters = video.stream->codecpar;
    qint64 width = parameters->width;
    const AVRational aspect = av_guess_sample_aspect_ratio(video.format.get(), video.stream, nullptr);
    // Sample aspect stretches only the width: 720 coded pixels at 32:27 give 720*32/27 ≈ 853. The
    // max keeps it at least 1, and the min below fits it in an int.
    if (aspect.num > 0 && aspect.den > 0) width = std::max<qint64>(1, av_rescale(width, aspect.num, aspect.den));
    width = std::min<qint64>(width, std::numeric_limits<int>::max());
    const QSize coded(int(width), parameters->height);
    // A 90 or 270 turn swaps width and height.
    return video.rotation % 180 == 0 ? coded : coded.transposed();
}

std::optional<qint64> wholeMilliseconds(const std::optional<qint64> &us) {
    if (!us) return std::nullopt;
    // Integer division truncates, so 1,999,999 µs gives 1999 ms.
    return *us / 1000;
}

// Decodes on from the key frame before `target` up to the first frame at or after
// it; the last frame decoded when the stream ends first.
FramePtr decodeFrameAt(OpenedVideo &video, int64_t target, const VideoDecodeLimits &limits, Deadline *deadline) {
    // Each call gets a fresh single-threaded decoder whose max_pixels is limits.maxPixels, so
    // libavcodec rejects frames larger than the probe admitted.
    CodecPtr decoder(avcodec_alloc_context3(video.codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), video.stream->codecpar) < 0) return nullptr;
    decoder->max_pixels = limits.maxPixels;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), video.codec, nullptr) < 0) return nullptr;

    // A backward seek lands on the key frame at or before `target` (stream time_base), where
    // decoding can begin; target 0 decodes from the start without seeking.
    if (target > 0) av_seek_frame(video.format.get(), video.stream->index, target, AVSEEK_FLAG_BACKWARD);

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr last;
    if (!packet || !frame) return nullptr;
    // Drains every frame the decoder has ready. The first frame with an unknown timestamp or one
    // at or after `target` is returned as a clone. Earlier frames replace `last`, so at end of
    // stream the latest frame before the target is used.
    const auto takeFrames = [&]() -> FramePtr {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE || pts >= target) return FramePtr(av_frame_clone(frame.get()));
            last.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
        }
        return nullptr;
    };
    bool ended = false;
    while (!ended && !deadline->passed()) {
        const int read = av_read_frame(video.format.get(), packet.get());
        if (read < 0) {
            // A null packet starts draining, so frames the decoder still buffers come out in the
            // next takeFrames call.
            ended = true;
            avcodec_send_packet(decoder.get(), nullptr);
        } else if (packet->stream_index == video.stream->index) {
            avcodec_send_packet(decoder.get(), packet.get());
        }
        // Each packet is unreferenced before the next read, including packets of other streams
        // that were not sent.
        av_packet_unref(packet.get());
        if (FramePtr found = takeFrames()) return found;
    }
    // A decode that ran out of time yields nothing even if a frame was kept; `last` itself is null
    // when no frame decoded.
    if (deadline->passed()) return nullptr;
    return last;
}

QImage toImage(const AVFrame *frame, QSize target) {
    if (frame->width <= 0 || frame->height <= 0) return {};
    // One swscale pass converts the pixel format and scales at once, producing packed RGB24 to
    // match QImage::Format_RGB888.
    ScalerPtr scaler(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(),
                                    target.height(), AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    QImage image(target, QImage::Format_RGB888);
    if (image.isNull()) return {};
    // RGB24 has a single plane; QImage rows may be padded, so bytesPerLine is passed as the
    // stride.
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    // sws_scale returns the output rows written; anything short of the full height counts as
    // failure.
    if (rows != target.height()) return {};
    return image;
}

} // namespace

QSize scaledWithin(QSize size, QSize bound, Qt::AspectRatioMode mode) {
    if (size.isEmpty()) return {};
    QSize scaled = size.scaled(bound, mode);
    // Scaling 640x360 into 1280x1280 with KeepAspectRatio gives 1280x720, which is larger than the
    // source, so 640x360 is kept; expandedTo then keeps a very thin result from reaching zero.
    if (scaled.width() > size.width() || scaled.height() > size.height()) scaled = size;
    return scaled.expandedTo(QSize(1, 1));
}

std::optional<VideoProbe> probeVideo(const QString &path, const VideoDecodeLimits &limits) {
    Deadline deadline{Clock::now() + limits.deadline};
    auto video = openVideo(path, limits, &deadline);
    if (!video) return std::nullopt;
    return VideoProbe{shownSize(*video), wholeMilliseconds(video->durationUs)};
}

VideoStill decodeVideoStill(const QString &path, QSize bound, Qt::AspectRatioMode mode,
                            const VideoDecodeLimits &limits) {
    Deadline deadline{Clock::now() + limits.deadline};
    VideoStill still;
    auto video = openVideo(path, limits, &deadline);
    if (!video) return still;
    still.durationMs = wholeMilliseconds(video->durationUs);

    // `target` is in stream time_base. Half the duration is rescaled and then shifted by
    // start_time. For example, 10 s at time_base 1/90000 with start 0 gives 5,000,000 µs →
    // 450,000.
    int64_t target = 0;
    if (video->durationUs) {
        target = av_rescale_q(*video->durationUs / 2, AV_TIME_BASE_Q, video->stream->time_base);
        if (video->stream->start_time != AV_NOPTS_VALUE) target += video->stream->start_time;
    }
    const FramePtr frame = decodeFrameAt(*video, target, limits, &deadline);
    if (!frame) return still;

    // The size is scaled in shown orientation, including pixel aspect, then transposed back to
    // coded orientation for swscale when the picture is quarter-turned.
    const QSize shown = scaledWithin(shownSize(*video), bound, mode);
    const QSize coded = video->rotation % 180 == 0 ? shown : shown.transposed();
    QImage image = toImage(frame.get(), coded);
    // In Qt's y-down coordinates a positive angle turns clockwise, matching the stored rotation.
    if (!image.isNull() && video->rotation != 0) image = image.transformed(QTransform().rotate(video->rotation));
    still.image = image;
    return still;
}

QByteArray encodeJpeg(const QImage &image, int quality) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writing fails when no JPEG writer is available or saving errs; empty bytes are returned
    // then.
    if (!image.save(&buffer, "JPEG", quality)) return {};
    return bytes;
}

} // namespace platform
