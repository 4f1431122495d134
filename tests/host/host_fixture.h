#pragma once

#include "host/main_window.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/credentials_memory.h"
#include "platform/folder_chooser.h"
#include "platform/media/folder_photo_library.h"
#include "platform/preferences.h"
#include "tests/devices/fake_ble_roles.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/test_support.h"

#include <QSettings>

namespace testsupport {

// The window's services in memory: no port of the machine's, no system bus,
// no keychain, no user folders.
class HostFixture {
public:
    class NeverChooses : public platform::FolderChooser {
    public:
        void choose(Done) override {}
    };

    HostFixture() {
        services.transfer.preferences = &preferences;
        services.transfer.channels = &channels;
        services.transfer.credentials = &credentials;
        services.transfer.clock = &clock;
        services.transfer.port = 0;
        services.transfer.listenAddress = QHostAddress(QHostAddress::LocalHost);
        services.transfer.documentsPath = dir.file("Documents");
        services.bleRoles = &bleRoles;
        services.urlOpener = &urlOpener; // no test opens a real browser
        services.hostChannels.settings = std::make_shared<QSettings>(dir.file("host.conf"), QSettings::IniFormat);
        services.hostChannels.folderChooser = std::make_shared<NeverChooses>();
        services.hostChannels.photoLibrary = platform::FolderPhotoLibrary::create({.roots = {dir.file("Pictures")}});
        services.hostChannels.deviceName = platform::DeviceNameSources{{}, {}, [] { return QStringLiteral("box"); }};
        services.preferredLocales = {QStringLiteral("en")};
    }
    ~HostFixture() {
        // The library silences the log for the process; the next tests want it back.
        qInstallMessageHandler(nullptr);
    }

    TempDir dir;
    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    platform::FakeClock clock;
    platform::MethodChannels channels;
    FakeBleRoles bleRoles;
    FakeUrlOpener urlOpener;
    host::HostServices services;
};

} // namespace testsupport
