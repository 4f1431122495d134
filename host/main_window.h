#pragma once

#include "app/home/main.h"
#include "platform/host_handlers/host_channels.h"

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <functional>

namespace host {

// What the window hands to the application library and to its own channel
// handlers. Everything pointed to outlives the window.
struct HostServices {
    // Preferences, channels, credentials, clock, port and listening address.
    quaylet::TransferContext transfer;
    platform::BleRoles *bleRoles = nullptr;
    platform::MotionSetting *motion = nullptr; // null: motion is allowed
    // Opens web addresses and folders in other applications.
    platform::UrlOpener *urlOpener = nullptr;
    platform::HostChannelServices hostChannels;
    QStringList preferredLocales;
    // The part of the screen a window may cover (panels and docks left out);
    // none asks the screen the window lies on.
    std::function<QRect()> screenArea;
};

// The window's minimum and first content sizes for a screen with `room` for
// content (its available area less the window frame): the wanted sizes where
// they fit, each clamped to the room where they do not.
struct WindowSizes {
    QSize minimum;
    QSize initial;
};
WindowSizes fittedWindowSizes(QSize room);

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

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Sizes the window for its screen. The frame the window manager adds is
    // known only once the window is shown, and the screen can change: each
    // time the window fits again, shrinking (never growing) what would not fit.
    void fitToScreen();
    QRect screenArea() const;

    std::function<QRect()> screenArea_;
    QSize fittedFrame_{-1, -1}; // the frame size the last fit allowed for
    bool watchingScreen_ = false;
};

// The services the application library relies on, in the order the host
// provides them: Bluetooth LE, file and folder dialogs, version, preferences,
// URL opener.
quaylet::AppPlatform registerPlatformPlugins(const HostServices &services);

} // namespace host
