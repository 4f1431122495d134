/*
 * Builds the production services once and hands out pointers into them through hostServices(), so
 * the DesktopServices object must outlive everything given those pointers. The sticky credential
 * store is built over the preferences, the keychain and the credential files.
 */
#include "host/desktop_services.h"

#include "app/l10n/app_localizations.h"
#include "platform/clock.h"

#include <QDBusConnection>

namespace host {

// Members are built in their declaration order, so preferences_, keychain_ and credentialFiles_
// already exist when credentials_ takes them; the Bluetooth roles use the system bus and the
// motion setting uses the session bus.
DesktopServices::DesktopServices()
    : preferences_(platform::SqlitePreferences::defaultPath()),
      credentialFiles_(platform::FileCredentialStore::defaultFolder()),
      credentials_(preferences_, keychain_, credentialFiles_),
      bleRoles_(QDBusConnection::systemBus()), motion_(QDBusConnection::sessionBus()) {}

// Each call fills a fresh HostServices whose pointers all lead back into this object.
HostServices DesktopServices::hostServices() {
    HostServices services;
    services.transfer.preferences = &preferences_;
    services.transfer.channels = &channels_;
    services.transfer.credentials = &credentials_;
    services.transfer.clock = &platform::systemClock();
    services.bleRoles = &bleRoles_;
    services.motion = &motion_;
    services.urlOpener = &urlOpener_;
    services.hostChannels = platform::HostChannelServices::standard();
    services.preferredLocales = quaylet::systemPreferredLocales();
    return services;
}

} // namespace host
