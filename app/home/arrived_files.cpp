/*
 * Builds the received-list entry for a file that has just arrived and merges a batch of such
 * entries into the newest-first list. arrivedFile checks that the event lies under the root and
 * passes the listing's own filter. mergeArrivals keeps one arrival per path, removes the entries
 * those arrivals replace, then sorts and merges so the list stays ordered by modification time.
 */
#include "app/home/arrived_files.h"

#include "app/transfer/received_files_walk.h"

#include <algorithm>
#include <iterator>

namespace quaylet::detail {

namespace {

// Newest first: a strictly greater time sorts earlier, so equal times count as equivalent and keep
// their relative order.
bool newer(const LocalFile &a, const LocalFile &b) { return a.modified > b.modified; }

} // namespace

std::optional<LocalFile> arrivedFile(const ReceivedTransfer &event, const std::optional<QString> &root,
                                     const QDateTime &now) {
    // The path must be exactly root + "/" + relativePath; for example root "/r" and relative
    // "a/b.txt" need the path "/r/a/b.txt".
    if (event.path.isEmpty() || !root || event.path != *root + QLatin1Char('/') + event.relativePath) return std::nullopt;
    LocalFile file;
    file.name = event.path.section(QLatin1Char('/'), -1);
    file.path = event.path;
    file.relativePath = event.relativePath;
    file.size = event.totalBytes;
    file.modified = event.modifiedMilliseconds ? QDateTime::fromMSecsSinceEpoch(*event.modifiedMilliseconds, Qt::UTC) : now;
    if (!listedAsReceived(file.name, file.relativePath)) return std::nullopt;
    return file;
}

void mergeArrivals(QList<LocalFile> &files, QSet<QString> &paths, QList<LocalFile> arrivals) {
    // The last arrival of each path, the latest first.
    QSet<QString> seen;
    QList<LocalFile> latest;
    // Walking backward keeps the last arrival of each path and leaves latest in
    // newest-arrival-first order, which stable_sort then keeps among equal times.
    for (auto it = arrivals.crbegin(); it != arrivals.crend(); ++it) {
        if (!seen.contains(it->path)) {
            seen.insert(it->path);
            latest.append(*it);
        }
    }
    QSet<QString> replaced;
    for (const LocalFile &file : std::as_const(latest)) {
        if (paths.contains(file.path)) replaced.insert(file.path);
        else paths.insert(file.path);
    }
    // Only a file received again under its path walks the list.
    if (!replaced.isEmpty()) files.removeIf([&replaced](const LocalFile &file) { return replaced.contains(file.path); });
    // Newest first, and of equal times the later arrival first.
    std::stable_sort(latest.begin(), latest.end(), newer);
    // A single arrival is placed by binary search instead of rebuilding the list; lower_bound
    // finds the first entry not newer, which puts it before existing entries of equal time.
    if (latest.size() == 1) {
        const auto at = std::lower_bound(files.cbegin(), files.cend(), latest.first(), newer);
        files.insert(at - files.cbegin(), latest.first());
        return;
    }
    QList<LocalFile> merged;
    merged.reserve(files.size() + latest.size());
    // std::merge takes from its first range on ties, so arrivals precede existing files of equal
    // time; both ranges must already be newest first.
    std::merge(latest.cbegin(), latest.cend(), files.cbegin(), files.cend(), std::back_inserter(merged), newer);
    files = std::move(merged);
}

} // namespace quaylet::detail
