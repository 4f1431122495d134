#include "host/app_delegate.h"

namespace host {

AppDelegate::AppDelegate(QString lockFolder, QObject *parent) : QObject(parent), singleInstance_(std::move(lockFolder)) {
    connect(&singleInstance_, &platform::SingleInstance::activationRequested, this, [this] {
        if (window_) bringForward(*window_);
    });
}

bool AppDelegate::applicationWillFinishLaunching() {
    if (singleInstance_.acquire()) return true;
    // Whether or not the holder answers, this copy quits: a holder that does
    // not listen is still a running copy.
    singleInstance_.activateRunningInstance();
    return false;
}

void AppDelegate::attach(QWidget &window) { window_ = &window; }

void bringForward(QWidget &window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace host
