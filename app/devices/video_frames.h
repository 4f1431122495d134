#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>

namespace quaylet {

// A preview still of a video and its playing time.
struct VideoFrame {
    QByteArray bytes; // an encoded still image (JPEG from this host)
    std::optional<std::chrono::milliseconds> duration; // absent when the host gave none

    bool operator==(const VideoFrame &) const = default;
};

} // namespace quaylet
