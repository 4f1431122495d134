#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/received_files.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
class Clock;
class MethodChannels;
class Preferences;
} // namespace platform

namespace quaylet {

class AppLocalizations;

// The transfer service as the home screen drives it.
class HomeTransferService {
public:
    virtual ~HomeTransferService() = default;
    virtual QCoro::Task<QString> loadDeviceName() = 0;
    // This device's identity; the receiving server is started only when
    // `receiving` is on, else the listener stays closed.
    virtual QCoro::Task<QrPeer> loadLocalPeer(QString deviceName, bool receiving) = 0;
    // Stops the receiving server, cutting every connection.
    virtual QCoro::Task<void> restartServer() = 0;
    virtual QCoro::Task<QString> receivedFolderPath() = 0;
    virtual QCoro::Task<QList<LocalFile>> listLocalFiles() = 0;
    // Whether the receiving server's listener is open.
    virtual bool serverListening() const = 0;
    // HTTPS connections to the receiving server open right now; a peer idle
    // between two requests of one batch still counts.
    virtual int openConnections() const = 0;
};

// Publishes this device's identity to nearby devices.
class IdentityAdvertiser {
public:
    virtual ~IdentityAdvertiser() = default;
    virtual QCoro::Task<void> startAdvertising(QrPeer peer) = 0;
    virtual QCoro::Task<void> stopAdvertising() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

// How the home screen speaks to the user.
class HomeDialogs {
public:
    virtual ~HomeDialogs() = default;
    // Completes when the dialog has closed.
    virtual QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                                  std::optional<QString> suggestedAction) = 0;
    virtual void showNote(const QString &text) = 0;
    virtual const AppLocalizations &localizations() const = 0;
};

// Everything the home controllers depend on, given at construction. Shared, so
// a step that resumes after the screen went still finds what it calls.
struct HomeServices {
    std::shared_ptr<HomeTransferService> transfer;
    std::shared_ptr<IdentityAdvertiser> advertiser;
    std::shared_ptr<HomeDialogs> dialogs;
    platform::Preferences *preferences = nullptr;
    platform::MethodChannels *channels = nullptr;
    platform::Clock *clock = nullptr;
    std::function<QString()> newUuid;
};

} // namespace quaylet
