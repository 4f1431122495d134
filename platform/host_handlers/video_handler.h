#pragma once

#include "platform/channels.h"
#include "platform/media/video_frame_decoder.h"

namespace platform {

inline constexpr auto videoChannelName = "quaylet/video";

// Answers "frame" on "quaylet/video": a JPEG still (quality 70) at half the
// duration, upright, fitting in width x width, and the duration, made on a worker.
MethodHandler makeVideoHandler(VideoDecodeLimits limits = {});

} // namespace platform
