#pragma once

#include "app/home/home_services.h"
#include "app/transfer/transfer_context.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class BleRoles;
}

namespace quaylet {

class BleDiscovery;

// The transfer service of this process, over its context.
class ContextTransferService final : public HomeTransferService {
public:
    explicit ContextTransferService(TransferContext context) : context_(std::move(context)) {}
    QCoro::Task<QString> loadDeviceName() override;
    QCoro::Task<QrPeer> loadLocalPeer(QString deviceName, bool receiving) override;
    QCoro::Task<void> restartServer() override;
    QCoro::Task<QString> receivedFolderPath() override;
    QCoro::Task<QList<LocalFile>> listLocalFiles() override;
    bool serverListening() const override;
    int openConnections() const override;

private:
    TransferContext context_;
};

// Bluetooth LE advertising; a host without a Bluetooth layer advertises nothing.
// Made shared: a step under way keeps it alive after the home screen went.
class BleIdentityAdvertiser final : public IdentityAdvertiser,
                                    public std::enable_shared_from_this<BleIdentityAdvertiser> {
public:
    BleIdentityAdvertiser(platform::BleRoles *roles, platform::Clock &clock);
    ~BleIdentityAdvertiser() override;
    QCoro::Task<void> startAdvertising(QrPeer peer) override;
    QCoro::Task<void> stopAdvertising() override;
    QCoro::Task<void> dispose() override;

private:
    std::unique_ptr<BleDiscovery> ble_;
};

// The error dialog and the notes of the window `context` lies in.
class WidgetDialogs final : public HomeDialogs {
public:
    explicit WidgetDialogs(QWidget *context) : context_(context) {}
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                          std::optional<QString> suggestedAction) override;
    void showNote(const QString &text) override;
    const AppLocalizations &localizations() const override;

private:
    QPointer<QWidget> context_;
};

} // namespace quaylet
