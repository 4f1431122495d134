#pragma once

#include "app/transfer/received_files.h"

#include <QStringList>

namespace quaylet {

// Deletes one listed received file, its sender folder when that is now empty,
// and its entry in the photo-library receipts.
QCoro::Task<void> deleteReceivedFile(TransferContext ctx, LocalFile file);

// The file-system half of deleteReceivedFile. The path is cleaned so that the
// file never lies outside the received folder.
QCoro::Task<void> deleteReceiptFile(TransferContext ctx, QString relativePath);

// Removes entries from "gallery_saved_receipts"; failures are ignored.
void forgetGalleryReceipts(TransferContext ctx, const QStringList &relativePaths);

} // namespace quaylet
