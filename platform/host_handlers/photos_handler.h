#pragma once

#include "platform/channels.h"

#include <memory>

namespace platform {

class FolderPhotoLibrary;

inline constexpr auto photosChannelName = "quaylet/photos";

// Answers "quaylet/photos" from the folder library. Everything that touches the
// disk runs on a worker; the reply comes back on the main thread.
MethodHandler makePhotosHandler(std::shared_ptr<FolderPhotoLibrary> library);

} // namespace platform
