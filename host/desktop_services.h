#pragma once

#include "host/main_window.h"
#include "platform/bluez/bluez_roles.h"
#include "platform/channels.h"
#include "platform/credentials_file.h"
#include "platform/credentials_keychain.h"
#include "platform/credentials_sticky.h"
#include "platform/motion_setting.h"
#include "platform/preferences.h"
#include "platform/url_opener.h"

namespace host {

// The production services, made once after the single-instance lock is taken
// and kept until the window is gone.
class DesktopServices {
public:
    // Throws platform::FileSystemError when the preferences store cannot be opened.
    DesktopServices();

    HostServices hostServices();

private:
    platform::SqlitePreferences preferences_;
    platform::KeychainCredentialStore keychain_;
    platform::FileCredentialStore credentialFiles_;
    platform::StickyCredentialStore credentials_;
    platform::MethodChannels channels_;
    platform::bluez::BluezRoles bleRoles_;
    platform::PortalMotionSetting motion_;
    platform::DesktopUrlOpener urlOpener_;
};

} // namespace host
