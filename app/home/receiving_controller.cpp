#include "app/home/receiving_controller.h"

#include "app/home/home_state.h"

namespace quaylet::detail {

QCoro::Task<void> ReceivingController::loadDesktopReceivedFolder() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const QString path = co_await state_->services().transfer->receivedFolderPath();
        if (!state_->mounted()) co_return;
        state_->update([&path](HomeFields &f) {
            f.receivedFolder = path;
            f.receivedSubfolder.clear();
        });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not open the received-files folder."), failure);
}

QCoro::Task<void> ReceivingController::refreshLibrary() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        QList<LocalFile> files = co_await state_->services().transfer->listLocalFiles();
        if (!state_->mounted()) co_return;
        state_->update([&files](HomeFields &f) {
            f.receivedFiles = std::move(files);
            f.libraryLoading = false;
        });
        if (afterListing) afterListing();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state_->mounted()) co_return;
    state_->update([](HomeFields &f) { f.libraryLoading = false; });
    co_await state_->reportFailure(
        QStringLiteral("Could not read the receiving folder."), failure,
        QStringLiteral("Check that the selected folder is mounted and accessible, or choose another folder."));
}

} // namespace quaylet::detail
