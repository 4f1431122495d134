#pragma once

#include <QHostAddress>
#include <QString>
#include <functional>

namespace platform {
class Preferences;
class MethodChannels;
class CredentialStore;
class Clock;
class NetworkInterfaces;
class FileSync;
class FileHasher;
} // namespace platform

namespace quaylet {

// What the transfer service needs from the machine, given once by the host (or
// by a test). The port is the product's 42443; tests pick their own so they can
// run side by side.
struct TransferContext {
    platform::Preferences *preferences = nullptr;
    platform::MethodChannels *channels = nullptr;
    platform::CredentialStore *credentials = nullptr;
    platform::Clock *clock = nullptr;
    quint16 port = 42443;
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    // The user's documents folder; empty means the system's.
    QString documentsPath;
    // The machine's addresses and host name; null means the real machine's.
    platform::NetworkInterfaces *interfaces = nullptr;
    // Where received files are flushed to the disk; null means the real disks,
    // flushed on the receiver's own threads (platform::receiverPool()).
    platform::FileSync *fileSync = nullptr;
    // What hashes files the receiver already holds; null means the receiver's
    // own threads.
    platform::FileHasher *hasher = nullptr;
    // Uniform in [0, 1): spreads out the waits before asking a busy peer again;
    // empty means the system's random source.
    std::function<double()> random;
};

} // namespace quaylet
