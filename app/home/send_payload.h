#pragma once

#include "app/home/transfer_item.h"
#include "app/transfer/upload_client.h"
#include "platform/errors.h"

#include <QList>
#include <QString>
#include <optional>

// The pieces of a send that need no home state: what a file is announced as,
// the names of one send, and the file-system reads, which run on workers.
namespace quaylet {

// A photo-library entry of the queue whose item could not be made into a local file.
class FileReadFailure : public platform::QuayletError {
public:
    explicit FileReadFailure(const QString &itemName);
};

// "application/" and the lower-cased extension, or "application/octet-stream"
// when the name has none.
QString uploadMimeType(const QString &fileName);

// Names of one send that would land on top of each other at a receiver that
// replaces files by name. Files without a relative path whose names repeat
// get " (2)", " (3)"… before the extension, in list order, skipping numbers
// whose names are taken; files inside a folder keep theirs.
void makeSendNamesUnique(QList<UploadFile> &files);

// What a file on disk is now.
struct FileNow {
    qint64 size = 0;
    std::optional<qint64> modifiedMilliseconds;
};

// Reads the status of each path, following links; none for a path that is
// missing or not a regular file. Blocks: run it on a worker.
QList<std::optional<FileNow>> statFiles(const QStringList &paths);

// The files of a folder to send, in listing order. Blocks: run it on a worker.
struct FolderListing {
    QString folderName; // the last non-empty segment of the chosen path
    QList<PickedFile> entries; // without ids; relativePath starts with folderName
    QString error;             // empty on success
    QString errorPath;
};

// Every regular file below `root`, links neither followed nor kept, leaving
// out files whose own name begins with "." (files inside folders whose names
// begin with "." stay). A folder that cannot be read fails the listing.
FolderListing listFolderToSend(const QString &root);
// The same listing, every entry also with its modification time, as a sync
// run reads its folder.
FolderListing listFolderToSync(const QString &root);

} // namespace quaylet
