/*
 * Passes the receiving screen's dialogs to the widget dialog functions and folder opening to the
 * platform URL opener. Each dialog method first checks the guarded context widget, so once that
 * widget is destroyed a question answers no or none and the move result is dropped, with no dialog
 * opened.
 */
#include "app/home/receiving_services_io.h"

#include "app/screens/error_dialog.h"
#include "app/screens/legal.h"
#include "app/screens/receiving_dialogs.h"


namespace quaylet {

QCoro::Task<std::optional<QString>> WidgetReceivingDialogs::askDeviceName(QString initial) {
    if (!context_) co_return std::nullopt;
    co_return co_await quaylet::askDeviceName(context_, std::move(initial));
}

QCoro::Task<bool> WidgetReceivingDialogs::confirmReset() {
    if (!context_) co_return false;
    co_return co_await confirmResetConnection(context_);
}

QCoro::Task<bool> WidgetReceivingDialogs::confirmDeleteReceipts(QList<LocalFile> files) {
    if (!context_) co_return false;
    co_return co_await quaylet::confirmDeleteReceipts(context_, std::move(files));
}

QCoro::Task<void> WidgetReceivingDialogs::showReceiptMoveResult(ReceiptExportResult result) {
    if (!context_) co_return;
    co_await quaylet::showReceiptMoveResult(context_, std::move(result));
}

// Gives back whatever the opener reports, with no check on a context widget.
QCoro::Task<bool> DesktopFolderOpener::openFolder(QString path) {
    co_return co_await openFolderInFileManager(opener_, std::move(path));
}

} // namespace quaylet
