#pragma once

#include "app/screens/screen_scope.h"
#include "app/transfer/transfer_context.h"

#include <QStringList>

class QMainWindow;

namespace platform {
class BleRoles;
class MotionSetting;
class UrlOpener;
} // namespace platform

namespace quaylet {

// Everything the application library takes from its host, given once at start
// and outliving the window.
struct AppPlatform {
    // Preferences, channels, credentials, clock, port and addresses.
    TransferContext transfer;
    platform::BleRoles *bleRoles = nullptr;
    // Opens web addresses and folders in other applications; none opens nothing.
    platform::UrlOpener *urlOpener = nullptr;
    // The user's preferred languages, best first (systemPreferredLocales()).
    QStringList preferredLocales;
    ScreenEnvironment screen;
    // The desktop's reduce-motion setting, followed as it changes; null
    // leaves the screen environment's answer.
    platform::MotionSetting *motion = nullptr;
};

// The library's entry point: discards the debug log, applies the theme and
// fills `window` with the application shell, whose home screen starts at once.
void main(AppPlatform platform, QMainWindow &window);

} // namespace quaylet
