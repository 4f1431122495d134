#pragma once

// For the harnesses that sweep networks: whether this process runs in another
// network namespace than the program that started it (as `ip netns exec`
// gives it one), so that started by hand it never sweeps a real network.
#include <QByteArray>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

inline bool inNetworkNamespaceOfItsOwn() {
    struct stat mine {}, starter {};
    const QByteArray starterPath = "/proc/" + QByteArray::number(::getppid()) + "/ns/net";
    if (::stat("/proc/self/ns/net", &mine) != 0 || ::stat(starterPath.constData(), &starter) != 0) return false;
    return mine.st_ino != starter.st_ino || mine.st_dev != starter.st_dev;
}

} // namespace tools
