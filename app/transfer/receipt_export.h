#pragma once

#include "app/transfer/received_files.h"

#include <QStringList>
#include <functional>

namespace platform {
class FolderPicker;
}

namespace quaylet {

// Deletes one listed received file, its sender folder when that is now empty,
// and its entry in the photo-library receipts.
QCoro::Task<void> deleteReceivedFile(TransferContext ctx, LocalFile file);

// The file-system half of deleteReceivedFile. The path is cleaned so that the
// file never lies outside the received folder.
QCoro::Task<void> deleteReceiptFile(TransferContext ctx, QString relativePath);

// Removes entries from "gallery_saved_receipts"; failures are ignored.
void forgetGalleryReceipts(TransferContext ctx, const QStringList &relativePaths);

class AppLocalizations;

// The outcome of moving received files to a folder of the user's choice.
struct ReceiptExportResult {
    QStringList moved;    // the received path of each moved file, in the order handled
    QStringList failures; // one line per file not moved: its name, ": " and the error's text
    bool cancelled = false; // the user closed the folder dialog without choosing

    // "N files moved." in the active language.
    QString summary(const AppLocalizations &l10n) const;
};

// Asks for a folder (no dialog for an empty list) and moves each file there:
// a copy made on a worker under a hidden name, flushed to the disk and only
// then given the file's name, then deleteReceivedFile. A file whose name is taken
// in the folder is left alone and fails with "Bad state: A file with this name
// already exists."; every failure becomes a line of `failures` and the next
// file follows. Only a failure of the folder dialog itself reaches the caller.
// `picker` must outlive the move.
QCoro::Task<ReceiptExportResult> moveReceiptsToFolder(TransferContext ctx, QList<LocalFile> files,
                                                      platform::FolderPicker &picker);

namespace detail {
// The same, copying each file's bytes with `copyBytes` (see receipt_carry.h).
QCoro::Task<ReceiptExportResult> moveReceiptsToFolder(TransferContext ctx, QList<LocalFile> files,
                                                      platform::FolderPicker &picker,
                                                      std::function<bool(int from, int to)> copyBytes);
} // namespace detail

} // namespace quaylet
