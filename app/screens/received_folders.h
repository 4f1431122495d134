#pragma once

#include "app/transfer/received_files.h"

#include <QList>
#include <QString>

namespace quaylet {

// A folder of received files as the browser shows it.
struct ReceivedFolder {
    QString name;      // the folder's own name
    QString path;      // relative to the received folder, "/"-separated
    int fileCount = 0; // files anywhere below it

    bool operator==(const ReceivedFolder &) const = default;
};

// What one folder of the received tree holds directly.
struct ReceivedFolderView {
    QList<LocalFile> files;        // in the given order (newest first)
    QList<ReceivedFolder> folders; // by name, compared in lower case
};

// The files lying directly in `folder` ("" is the top) and its sub-folders,
// in one pass over the list.
ReceivedFolderView receivedFolderView(const QList<LocalFile> &files, const QString &folder);
// The folder above ("" at the top).
QString receivedParentFolder(const QString &folder);
// Whether some file lies anywhere below `folder`.
bool receivedFolderExists(const QList<LocalFile> &files, const QString &folder);

} // namespace quaylet
