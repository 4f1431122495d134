#pragma once

#include "app/home/main.h"
#include "platform/host_handlers/host_channels.h"

#include <QMainWindow>
#include <QSize>

namespace host {

// What the window hands to the application library and to its own channel
// handlers. Everything pointed to outlives the window.
struct HostServices {
    // Preferences, channels, credentials, clock, port and listening address.
    quaylet::TransferContext transfer;
    platform::BleRoles *bleRoles = nullptr;
    // Opens web addresses and folders in other applications.
    platform::UrlOpener *urlOpener = nullptr;
    platform::HostChannelServices hostChannels;
    QStringList preferredLocales;
};

// The application's one window: it gives itself its sizes, hands the platform
// services to the application library, answers the library's four channels and
// then lets the library fill it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // At least this wide, so the home layout keeps its side-by-side panes.
    static constexpr QSize minimumContentSize{1000, 700};
    static constexpr QSize initialContentSize{1280, 820};

    explicit MainWindow(HostServices services, QWidget *parent = nullptr);
};

// The services the application library relies on, in the order the host
// provides them: Bluetooth LE, file and folder dialogs, version, preferences,
// URL opener.
quaylet::AppPlatform registerPlatformPlugins(const HostServices &services);

} // namespace host
