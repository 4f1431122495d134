/*
 * Answers each HomeTransferService call at once and starts nothing. Names and file lists come back
 * empty, counts are zero and the server reports it is not listening. Both folder queries return
 * the folder given at construction, choosing a folder yields nullopt, and subscriptions never call
 * back. loadLocalPeer is the one call that fails, by throwing StateError, so any caller that asks
 * for a peer must handle that.
 */
#pragma once

// A transfer service for screens shown without any transfer: the gallery's
// scenes and the benchmarks of the panes set the home state themselves, so
// nothing here does anything.
#include "app/home/home_services.h"
#include "platform/errors.h"

namespace testsupport {

class IdleTransferService final : public quaylet::HomeTransferService {
public:
    explicit IdleTransferService(QString receivedFolder = {}) : folder_(std::move(receivedFolder)) {}

    QCoro::Task<QString> loadDeviceName() override { co_return QString(); }
    // The co_await makes this body a coroutine, so the StateError is carried by the returned task
    // and surfaces when the task is awaited, not when the method is called.
    QCoro::Task<quaylet::QrPeer> loadLocalPeer(QString, bool) override {
        co_await std::suspend_never{};
        throw platform::StateError(QStringLiteral("no identity here"));
    }
    QCoro::Task<void> restartServer() override { co_return; }
    QCoro::Task<QString> receivedFolderPath() override { co_return QString(folder_); }
    QCoro::Task<QList<quaylet::LocalFile>> listLocalFiles() override { co_return QList<quaylet::LocalFile>{}; }
    bool serverListening() const override { return false; }
    int openConnections() const override { return 0; }
    int runningUploads() const override { return 0; }
    // A fresh Subscription is returned and the callback is dropped, so no received transfer is
    // ever reported.
    std::unique_ptr<quaylet::Subscription> subscribeReceived(std::function<void(const quaylet::ReceivedTransfer &)>) override {
        return std::make_unique<quaylet::Subscription>();
    }
    QCoro::Task<void> resetIdentity() override { co_return; }
    QCoro::Task<void> saveDeviceName(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> chooseReceivedFolder() override { co_return std::nullopt; }
    QCoro::Task<void> setDesktopReceivedFolderSetting(QString) override { co_return; }
    QCoro::Task<quaylet::CarryResult> carryReceipts(QString, QString) override { co_return quaylet::CarryResult{}; }
    QCoro::Task<QString> makeReceivedFolder() override { co_return QString(folder_); }
    QCoro::Task<void> deleteReceivedFile(quaylet::LocalFile) override { co_return; }
    QCoro::Task<quaylet::ReceiptExportResult> moveReceiptsToFolder(QList<quaylet::LocalFile>) override {
        co_return quaylet::ReceiptExportResult{{}, {}, true};
    }

private:
    QString folder_;
};

} // namespace testsupport
