#include "host/main_window.h"

#include "app/screens/app_mark.h"
#include "platform/dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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
    // Accessibility: the desktop's reduce-motion setting.
    platform.motion = services.motion;
    return platform;
}

WindowSizes fittedWindowSizes(QSize room) {
    return {MainWindow::minimumContentSize.boundedTo(room), MainWindow::initialContentSize.boundedTo(room)};
}

MainWindow::MainWindow(HostServices services, QWidget *parent)
    : QMainWindow(parent), screenArea_(std::move(services.screenArea)) {
    setWindowIcon(quaylet::AppMark::windowIcon());
    const WindowSizes sizes = fittedWindowSizes(screenArea().size());
    setMinimumSize(sizes.minimum);
    resize(sizes.initial);
    quaylet::AppPlatform platform = registerPlatformPlugins(services);
    // Over this window, so the dialog can neither hide behind it nor open twice.
    if (!services.hostChannels.folderPicker) {
        services.hostChannels.folderPicker = std::make_shared<platform::DesktopFolderPicker>(this, QStringLiteral("Choose"));
    }
    platform::registerHostChannels(*services.transfer.channels, std::move(services.hostChannels));
    quaylet::main(std::move(platform), *this);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { fitToScreen(); });
}

QRect MainWindow::screenArea() const {
    if (screenArea_) return screenArea_();
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect(QPoint(0, 0), initialContentSize);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (windowHandle() && !watchingScreen_) {
        watchingScreen_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(); });
    }
    fitToScreen();
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    // The window manager's frame arrives after the first show.
    if (frameGeometry().size() - size() != fittedFrame_) fitToScreen();
}

void MainWindow::fitToScreen() {
    const QRect area = screenArea();
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    fittedFrame_ = frame;
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    setMinimumSize(fittedWindowSizes(room).minimum);
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    if (!isVisible() || isMaximized() || isFullScreen()) return;
    // Keep the whole frame on the screen, the title bar first.
    QRect placed = frameGeometry();
    if (placed.right() > area.right()) placed.moveRight(area.right());
    if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
    if (placed.left() < area.left()) placed.moveLeft(area.left());
    if (placed.top() < area.top()) placed.moveTop(area.top());
    if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
}

} // namespace host
