#pragma once

#include "app/transfer/received_files.h"
#include "app/transfer/received_transfer.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <optional>

namespace quaylet::detail {

// The received file that a completed incoming file makes under the received
// folder `root`, as the listing would give it; none when the listing would
// leave it out or it lies elsewhere. `now` is its time when the sender gave
// none.
std::optional<LocalFile> arrivedFile(const ReceivedTransfer &event, const std::optional<QString> &root,
                                     const QDateTime &now);

// Merges `arrivals` (in the order they arrived) into `files`, keeping it
// newest first: an arrival takes the place of the entry with its path, the
// later of two with one path wins, and on equal times arrivals come first.
// `paths` holds the paths in `files` and is kept so.
void mergeArrivals(QList<LocalFile> &files, QSet<QString> &paths, QList<LocalFile> arrivals);

} // namespace quaylet::detail
