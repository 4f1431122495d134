#pragma once

#include "app/transfer/received_files.h"
#include "app/transfer/received_transfer.h"
#include "platform/async.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quaylet {
class Subscription;
}

namespace quaylet::detail {

class IdentityLoader;
class PairingController;
class QuayletHomeState;

// The receiving side of the home screen: incoming files as history rows, the
// receiving switch, the receive code, the connection reset, the device name,
// the received-files folder, and the selection, move, delete and showing of
// received files (the last group in received_files_controller.cpp).
class ReceivingController : public std::enable_shared_from_this<ReceivingController> {
public:
    ReceivingController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<IdentityLoader> identity,
                        std::shared_ptr<PairingController> pairing);
    ~ReceivingController();

    // Turns every ReceivedTransfer into its history row, until unsubscribe().
    void subscribe();
    void unsubscribe();
    // One incoming-file event: its row is made or updated (complete, failed
    // when the upload was cut, else transferring), and a newly complete file
    // lists the received files again.
    void onReceived(const ReceivedTransfer &event);

    // Looks up the received-files folder; a failure is shown, never passed on.
    QCoro::Task<void> loadDesktopReceivedFolder();
    // Lists the received files again. One listing runs at a time: a request
    // made during one runs once more after it, and every caller waiting gets
    // that run. Never fails.
    QCoro::Task<void> refreshLibrary();
    // Called after a listing whose names differ from those at the last photo
    // library load (once that load happened).
    void setLibraryChangedHook(std::function<void()> hook) { libraryChanged_ = std::move(hook); }

    // The receiving switch: on (also a retry while the identity failed) or off.
    QCoro::Task<void> toggleReceiving();
    // Shows the receive code while receiving is on; a reset asked for from it
    // runs resetConnection().
    QCoro::Task<void> showReceive();
    // Asks, then makes a new connection identity and forgets every paired
    // device; the code is shown again (with the new identity after a reset).
    QCoro::Task<void> resetConnection();
    QCoro::Task<void> editDeviceName();
    // Lets the user pick another received folder and carries what was
    // received so far into it.
    QCoro::Task<void> chooseDesktopReceivedFolder();

    // The received-files selection (received_files_controller.cpp).
    void toggleQueued(const LocalFile &file);
    void selectAllReceipts(const QList<LocalFile> &files);
    QCoro::Task<void> moveSelectedReceipts(bool choice = false);
    QCoro::Task<void> deleteSelectedReceipts();
    // Shows the received folder ("" for the top) in the file manager.
    QCoro::Task<void> openReceivedFolder(QString relativeFolder);

private:
    // Lists once; the failure, if any, is answered rather than thrown.
    struct Listing {
        std::exception_ptr failure;
    };
    QCoro::Task<Listing> listOnce();
    // Stops the receiving server; its incoming rows still running fail.
    QCoro::Task<void> stopServer();
    QCoro::Task<void> stopAdvertising();
    QCoro::Task<void> waitForConnections();
    QCoro::Task<void> switchOn();
    QCoro::Task<void> switchOff();

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<IdentityLoader> identity_;
    std::shared_ptr<PairingController> pairing_;
    std::unique_ptr<Subscription> receivedSub_;
    std::function<void()> libraryChanged_;
    bool listing_ = false;
    bool listAgain_ = false;
    std::vector<platform::VoidCompleter> listWaiters_;
};

} // namespace quaylet::detail
