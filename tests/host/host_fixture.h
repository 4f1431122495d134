#pragma once

#include "host/main_window.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/credentials_memory.h"
#include "platform/dialogs.h"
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
    class NeverChooses : public platform::FolderPicker {
    public:
        QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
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
        services.hostChannels.folderPicker = std::make_shared<NeverChooses>();
        services.hostChannels.photoLibrary = platform::FolderPhotoLibrary::create({.roots = {dir.file("Pictures")}});
        services.hostChannels.deviceName = platform::DeviceNameSources{{}, {}, [] { return QStringLiteral("box"); }};
        services.preferredLocales = {QStringLiteral("en")};
        services.screenArea = [this] { return screenArea; };
    }
    ~HostFixture() {
        // Start-up steps of a window that is gone still resume (a channel
        // reply on its way): they must find these services alive.
        platform::drainEvents();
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
    // A screen roomy enough for the window's own sizes (the offscreen one is 800 x 600).
    QRect screenArea{0, 0, 1920, 1080};
};

} // namespace testsupport
