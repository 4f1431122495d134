/*
 * Assembles the desktop's default services and registers one handler per channel on a
 * MethodChannels. standard() leaves folderPicker empty. Unless a picker is set before
 * registerHostChannels is called, "choose" therefore answers with an error.
 */
#include "platform/host_handlers/host_channels.h"

#include "platform/host_handlers/photos_handler.h"
#include "platform/host_handlers/receiving_folder_handler.h"
#include "platform/host_handlers/video_handler.h"
#include "platform/media/folder_photo_library.h"
#include "platform/media/photo_library_folders.h"

#include <QSettings>

namespace platform {

HostChannelServices HostChannelServices::standard() {
    HostChannelServices services;
    services.settings = std::make_shared<QSettings>();
    FolderPhotoLibrary::Options library;
    library.roots = photoLibraryRoots();
    // The library indexes the folders that photoLibraryRoots returns.
    services.photoLibrary = FolderPhotoLibrary::create(std::move(library));
    services.deviceName = DeviceNameSources::system();
    return services;
}

void registerHostChannels(MethodChannels &channels, HostChannelServices services) {
    channels.setHostHandler(QString::fromLatin1(receivingFolderChannelName),
                            makeReceivingFolderHandler(services.settings, services.folderPicker));
    channels.setHostHandler(QString::fromLatin1(deviceChannelName), makeDeviceNameHandler(services.deviceName));
    channels.setHostHandler(QString::fromLatin1(photosChannelName), makePhotosHandler(services.photoLibrary));
    // videoLimits is passed on unchanged; standard() leaves it at its default.
    channels.setHostHandler(QString::fromLatin1(videoChannelName), makeVideoHandler(services.videoLimits));
}

} // namespace platform
