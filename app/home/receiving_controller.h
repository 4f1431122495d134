#pragma once

#include "app/transfer/received_files.h"
#include "app/transfer/received_transfer.h"
#include "platform/async.h"

#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {
class TimerHandle;
}

namespace quaylet {
class Subscription;
enum class FolderChangeState;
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
    // when the upload was cut, else transferring). A newly complete file
    // joins the received files at once (those that follow it within half a
    // second together, at its end); the folder is listed again once arrivals
    // have been quiet for 2 s, and while they go on every 10 s or, once a
    // listing takes over half a second, every 20 times its duration.
    void onReceived(const ReceivedTransfer &event);

    // Looks up the received-files folder, first finishing a folder change
    // that the end of the application cut while it carried the files; a
    // failure is shown, never passed on.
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
    // received so far into it. Uploads under way get 10 s to end; one still
    // open then leaves everything as it was. While a change is under way
    // another is refused. The new folder is recorded once the files are in it.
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
    QCoro::Task<void> switchOn();
    QCoro::Task<void> changeReceivedFolder();
    // False when an upload was still open after the wait, or the screen went.
    QCoro::Task<bool> uploadsEnded();
    // Carries old into chosen and records chosen, with a note in the
    // preferences while the files are on their way.
    QCoro::Task<CarryResult> carryInto(QString old, QString chosen);
    QCoro::Task<void> finishCutCarry();
    void showFolderChange(FolderChangeState change);
    // A completed incoming file joins the list in its place, newest first.
    void addArrived(const ReceivedTransfer &event);
    void joinArrivals();
    void listAfterArrivals();
    void listArrivals();
    QCoro::Task<void> switchOff();

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<IdentityLoader> identity_;
    std::shared_ptr<PairingController> pairing_;
    std::unique_ptr<Subscription> receivedSub_;
    std::function<void()> libraryChanged_;
    bool listing_ = false;
    bool listAgain_ = false;
    std::vector<platform::VoidCompleter> listWaiters_;
    // The paths in the received files, the files that arrived since the
    // running listing began (it may not have seen them), and those that wait
    // to join the list.
    QSet<QString> listedPaths_;
    QList<LocalFile> arrivedDuringListing_;
    QList<LocalFile> waitingToJoin_;
    std::shared_ptr<platform::TimerHandle> quietTimer_;
    std::shared_ptr<platform::TimerHandle> burstTimer_;
    std::shared_ptr<platform::TimerHandle> joinTimer_;
    std::chrono::microseconds lastListing_{0}; // how long the last listing took
    bool folderChanging_ = false;
};

} // namespace quaylet::detail
