#include "host/main_window.h"

#include "platform/dialogs.h"

namespace host {

quaylet::AppPlatform registerPlatformPlugins(const HostServices &services) {
    quaylet::AppPlatform platform;
    // Bluetooth LE, both roles.
    platform.bleRoles = services.bleRoles;
    // File and folder dialogs: the library opens the desktop's own (platform/dialogs.h).
    // Camera scanner: none on this desktop, and the library opens none.
    // Version: compiled into the library (app/app_version.h).
    // Photo library: nothing beyond "quaylet/photos", the library's only way to it.
    // Preferences, together with the rest of the transfer service's context.
    platform.transfer = services.transfer;
    // URL opener: the library opens links and folders with QDesktopServices.
    platform.preferredLocales = services.preferredLocales;
    return platform;
}

MainWindow::MainWindow(HostServices services, QWidget *parent) : QMainWindow(parent) {
    setMinimumSize(minimumContentSize);
    resize(initialContentSize);
    quaylet::AppPlatform platform = registerPlatformPlugins(services);
    // Over this window, so the dialog can neither hide behind it nor open twice.
    if (!services.hostChannels.folderPicker) {
        services.hostChannels.folderPicker = std::make_shared<platform::DesktopFolderPicker>(this, QStringLiteral("Choose"));
    }
    platform::registerHostChannels(*services.transfer.channels, std::move(services.hostChannels));
    quaylet::main(std::move(platform), *this);
}

} // namespace host
