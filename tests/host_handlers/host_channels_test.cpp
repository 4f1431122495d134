/*
 * Builds the host-side services, registers every host channel on one MethodChannels, and calls one
 * method on each of the four channels to check its answer. It then sends each channel a method
 * that belongs to a different channel and expects MissingHandlerError. The services use a
 * temporary settings file, a picker that always cancels, a folder photo library over a temporary
 * Pictures folder, and a fixed device name.
 */
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/dialogs.h"
#include "platform/host_handlers/host_channels.h"
#include "platform/media/folder_photo_library.h"
#include "tests/support/test_support.h"

#include <QSettings>

using namespace platform;
using testsupport::run;

namespace {

// The picker always answers as if the user had cancelled, so no dialog ever waits for input.
class NeverChooses : public FolderPicker {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
};

} // namespace

// Every channel the application calls is answered, and each one only knows its own methods.
TEST(HostChannels, AllFourAreAnsweredAndKnowOnlyTheirMethods) {
    const testsupport::TempDir dir;
    HostChannelServices services;
    services.settings = std::make_shared<QSettings>(dir.file("host.conf"), QSettings::IniFormat);
    services.folderPicker = std::make_shared<NeverChooses>();
    services.photoLibrary = FolderPhotoLibrary::create({.roots = {dir.file("Pictures")}});
    services.deviceName = DeviceNameSources{{}, {}, [] { return QStringLiteral("box"); }};
    MethodChannels channels;
    registerHostChannels(channels, services);

    EXPECT_TRUE(run(channels.invokeMethod("quaylet/receiving-folder", "restore")).isNull());
    EXPECT_EQ(run(channels.invokeMethod("quaylet/device", "deviceName")), QVariant("box"));
    EXPECT_EQ(run(channels.invokeMethod("quaylet/photos", "status")), QVariant("granted"));
    EXPECT_TRUE(run(channels.invokeMethod("quaylet/video", "frame", QVariantMap{{"path", dir.file("none.mp4")}})).isNull());

    // Each pair names a method that another of the four channels answers, so passing requires
    // dispatch by both channel and method.
    const std::vector<std::pair<const char *, const char *>> foreign = {
        {"quaylet/receiving-folder", "deviceName"}, {"quaylet/device", "frame"},
        {"quaylet/photos", "restore"},             {"quaylet/video", "page"},
    };
    for (const auto &[channel, method] : foreign) {
        EXPECT_THROW(run(channels.invokeMethod(channel, method)), MissingHandlerError) << channel << " " << method;
    }
}
