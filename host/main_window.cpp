#include "host/main_window.h"

#include "app/screens/app_mark.h"

namespace host {

quaylet::AppPlatform registerPlatformPlugins(const HostServices &services) {
    quaylet::AppPlatform platform;
    // Bluetooth LE, both roles.
    platform.bleRoles = services.bleRoles;
    // File and folder dialogs: the library opens the desktop's own (platform/dialogs.h).
    // Camera scanner: none on this desktop, and the library opens none.
    // Version: compiled into the library (app/build_settings.h).
    // Photo library: nothing beyond "quaylet/photos", the library's only way to it.
    // Preferences, together with the rest of the transfer service's context.
    platform.transfer = services.transfer;
    // URL opener: the desktop's, with xdg-open as its fallback command.
    platform.urlOpener = services.urlOpener;
    platform.preferredLocales = services.preferredLocales;
    return platform;
}

MainWindow::MainWindow(HostServices services, QWidget *parent) : QMainWindow(parent) {
    setWindowIcon(quaylet::AppMark::windowIcon());
    setMinimumSize(minimumContentSize);
    resize(initialContentSize);
    quaylet::AppPlatform platform = registerPlatformPlugins(services);
    platform::registerHostChannels(*services.transfer.channels, std::move(services.hostChannels));
    quaylet::main(std::move(platform), *this);
}

} // namespace host
