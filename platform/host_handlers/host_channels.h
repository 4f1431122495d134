#pragma once

#include "platform/host_handlers/device_name_handler.h"
#include "platform/media/video_frame_decoder.h"

#include <memory>

class QSettings;

namespace platform {

class FolderPicker;
class FolderPhotoLibrary;
class MethodChannels;

// What the host's four channel handlers work with.
struct HostChannelServices {
    std::shared_ptr<QSettings> settings; // the host's own small state
    // The folder dialog of "choose"; the main window gives its own when none is set.
    std::shared_ptr<FolderPicker> folderPicker;
    std::shared_ptr<FolderPhotoLibrary> photoLibrary;
    DeviceNameSources deviceName;
    VideoDecodeLimits videoLimits;

    // The desktop's own: QSettings of the application, the user's Pictures
    // and Videos folders, hostnamed and the host name (no folder dialog: that
    // needs the main window).
    static HostChannelServices standard();
};

// Registers the handlers of "quaylet/receiving-folder", "quaylet/device",
// "quaylet/photos" and "quaylet/video", in that order.
void registerHostChannels(MethodChannels &channels, HostChannelServices services);

} // namespace platform
