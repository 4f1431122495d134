#pragma once

#include "app/transfer/received_files.h"

#include <QStringList>

// File-system walks of the received folder. They run on worker threads, so they
// take and give only values and report failures in the result instead of
// throwing.
namespace quaylet::detail {

struct WalkResult {
    QList<LocalFile> files; // newest first
    QString error;          // empty on success
    QString errorPath;
};

// The most segments the relative path of a listed file has: the listing goes
// no deeper, and a session refuses a file that would lie deeper. Folders are
// made from their parent's descriptor, so no path limit bounds how deep a
// sender can nest them; the walk holds one open folder and a few frames per
// level and must not run out of either.
inline constexpr qsizetype maxListedPathSegments = 256;

// Whether the listing shows a regular file of this name at this path: hidden
// files, part files, the shared-imports folder and files deeper than the
// listing goes are left out.
bool listedAsReceived(const QString &name, const QString &relativePath);

// Why a file whose relative path lies deeper than the listing goes is not
// received, for the sender to read; empty when it does not.
QString depthRefusal(const QString &relativePath, const QString &fileName);

// Every listed received file under the root, without following links.
WalkResult walkReceivedFiles(const QString &root);

struct EntriesResult {
    QStringList names; // every direct entry, hidden ones included
    QString error;
};

EntriesResult directEntries(const QString &folder);

// Renames, failing instead of replacing anything that appeared at the target
// since its name was found free. Answers 0, or the system's error number
// (EXDEV when the two lie on different file systems, EEXIST when the name is
// taken).
int renameWithoutReplacing(const QString &from, const QString &to);

} // namespace quaylet::detail
