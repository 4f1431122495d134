#pragma once

#include "platform/channels.h"

#include <functional>
#include <optional>

namespace platform {

inline constexpr auto deviceChannelName = "quaylet/device";

// Where the computer's user-visible name comes from, first answer wins: the
// pretty name of hostnamed, then the machine-info file, then the host name.
struct DeviceNameSources {
    std::function<QCoro::Task<std::optional<QString>>()> prettyHostName;
    QString machineInfoPath;
    std::function<QString()> hostName;

    // hostnamed on the system bus (half a second at most), /etc/machine-info, QSysInfo.
    static DeviceNameSources system();
};

// Answers "deviceName" on "quaylet/device" with a text, never null or an error.
MethodHandler makeDeviceNameHandler(DeviceNameSources sources);

} // namespace platform
