/*
 * Implements the received-files selection helpers and the ReceivingController operations that
 * change that selection. A received file counts as selected when some pick-list entry carries its
 * path; toggling and select-all add entries that are not queued, with fresh ids from the services'
 * newUuid. Move and delete take a snapshot of the selected files and set receiptsBusy while they
 * run. They then drop what they handled from the selection and relist the folder through
 * refreshLibrary, and report any failure only after the flag is cleared.
 */
#include "app/home/received_files_controller.h"

#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/received_folders.h"
#include "platform/errors.h"

namespace quaylet::detail {

namespace {

QSet<QString> pathsOf(const QList<LocalFile> &files) {
    QSet<QString> paths;
    paths.reserve(files.size());
    for (const LocalFile &file : files) paths.insert(file.path);
    return paths;
}

PickedFile selectionEntry(const LocalFile &file, QString id) {
    PickedFile entry;
    entry.id = std::move(id);
    entry.file.path = file.path;
    entry.file.name = file.name;
    entry.file.size = file.size;
    entry.queued = false;
    return entry;
}

// Entries with no path are kept.
void unpick(HomeFields &fields, const QSet<QString> &paths) {
    if (paths.isEmpty()) return;
    fields.picked.removeIf([&paths](const PickedFile &entry) { return entry.file.path && paths.contains(*entry.file.path); });
}

} // namespace

QSet<QString> pickedPaths(const HomeFields &fields) {
    QSet<QString> paths;
    paths.reserve(fields.picked.size());
    for (const PickedFile &entry : fields.picked) {
        if (entry.file.path) paths.insert(*entry.file.path);
    }
    return paths;
}

// An entry with no path compares unequal, so it never matches.
bool isReceivedSelected(const HomeFields &fields, const LocalFile &file) {
    return std::any_of(fields.picked.cbegin(), fields.picked.cend(),
                       [&file](const PickedFile &entry) { return entry.file.path == file.path; });
}

// Building the path set once means one set lookup per received file, rather than a scan of the
// pick list for each file.
qsizetype selectedReceivedCount(const HomeFields &fields) {
    if (fields.picked.isEmpty()) return 0;
    const QSet<QString> picked = pickedPaths(fields);
    return std::count_if(fields.receivedFiles.cbegin(), fields.receivedFiles.cend(),
                         [&picked](const LocalFile &file) { return picked.contains(file.path); });
}

QList<LocalFile> selectedReceivedFiles(const HomeFields &fields) {
    QList<LocalFile> selected;
    if (fields.picked.isEmpty()) return selected;
    const QSet<QString> picked = pickedPaths(fields);
    for (const LocalFile &file : fields.receivedFiles) {
        if (picked.contains(file.path)) selected.append(file);
    }
    return selected;
}

QList<LocalFile> visibleReceivedFiles(const HomeFields &fields) {
    QList<LocalFile> visible;
    for (const LocalFile &file : receivedFolderView(fields.receivedFiles, fields.receivedSubfolder).files) {
        if (matchesCategory(fields.receivedCategory, file)) visible.append(file);
    }
    return visible;
}

// Does nothing after unmount. It removes the first entry with this path, whatever its queued flag;
// with no such entry it appends a new entry that is not queued.
void ReceivingController::toggleQueued(const LocalFile &file) {
    if (!state_->mounted()) return;
    const auto &newUuid = state_->services().newUuid;
    state_->update([&file, &newUuid](HomeFields &f) {
        const auto found = std::find_if(f.picked.begin(), f.picked.end(),
                                        [&file](const PickedFile &entry) { return entry.file.path == file.path; });
        if (found != f.picked.end()) f.picked.erase(found);
        else f.picked.append(selectionEntry(file, newUuid()));
    });
}

// Example: with files A and B and only A picked, B is appended and A stays. Calling it again with
// both picked removes both. Because `picked` grows inside the loop, a path listed twice in `files`
// gets only one entry.
void ReceivingController::selectAllReceipts(const QList<LocalFile> &files) {
    if (!state_->mounted()) return;
    const auto &newUuid = state_->services().newUuid;
    state_->update([&files, &newUuid](HomeFields &f) {
        QSet<QString> picked = pickedPaths(f);
        const bool allSelected = std::all_of(files.cbegin(), files.cend(),
                                             [&picked](const LocalFile &file) { return picked.contains(file.path); });
        if (allSelected) {
            unpick(f, pathsOf(files));
            return;
        }
        f.picked.reserve(f.picked.size() + files.size());
        for (const LocalFile &file : files) {
            if (picked.contains(file.path)) continue;
            picked.insert(file.path);
            f.picked.append(selectionEntry(file, newUuid()));
        }
    });
}

// `keep` holds the controller alive across suspensions. The task returns early when receiptsBusy
// is set or nothing is selected. Only the paths reported as moved leave the selection, and a
// cancelled move shows no result dialog.
QCoro::Task<void> ReceivingController::moveSelectedReceipts(bool) {
    auto keep = shared_from_this();
    const QList<LocalFile> selected = selectedReceivedFiles(state_->fields());
    if (state_->fields().receiptsBusy || selected.isEmpty()) co_return;
    const HomeServices &services = state_->services();
    state_->update([](HomeFields &f) { f.receiptsBusy = true; });
    std::exception_ptr failure;
    try {
        const ReceiptExportResult result = co_await services.transfer->moveReceiptsToFolder(selected);
        if (!state_->mounted()) co_return;
        const QSet<QString> moved(result.moved.cbegin(), result.moved.cend());
        state_->update([&moved](HomeFields &f) { unpick(f, moved); });
        co_await refreshLibrary();
        if (!result.cancelled) co_await services.receivingDialogs->showReceiptMoveResult(result);
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy flag is turned off before the failure report is awaited.
    if (!state_->mounted()) co_return;
    state_->update([](HomeFields &f) { f.receiptsBusy = false; });
    if (failure) co_await state_->reportFailure(state_->l10n().moveFailed(isolated(platform::describeError(failure))), failure);
}

// Files are deleted one at a time in selection order. The first failure stops the loop, so the
// later files stay on disk and in the selection.
QCoro::Task<void> ReceivingController::deleteSelectedReceipts() {
    auto keep = shared_from_this();
    const QList<LocalFile> selected = selectedReceivedFiles(state_->fields());
    if (state_->fields().receiptsBusy || selected.isEmpty()) co_return;
    const HomeServices &services = state_->services();
    const bool confirmed = co_await services.receivingDialogs->confirmDeleteReceipts(selected);
    if (!confirmed || !state_->mounted()) co_return;
    state_->update([](HomeFields &f) { f.receiptsBusy = true; });
    QSet<QString> deleted;
    std::exception_ptr failure;
    try {
        for (const LocalFile &file : selected) {
            co_await services.transfer->deleteReceivedFile(file);
            deleted.insert(file.path);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state_->mounted()) co_return;
    // Also after a failure part-way: what is gone leaves the selection and
    // the list, so the popup is not shown over files that no longer exist.
    state_->update([&deleted](HomeFields &f) { unpick(f, deleted); });
    co_await refreshLibrary();
    if (!state_->mounted()) co_return;
    // The note counts the whole selection and appears only when every file was deleted.
    if (!failure) state_->snack(state_->l10n().filesDeleted(quint64(selected.size())));
    state_->update([](HomeFields &f) { f.receiptsBusy = false; });
    if (failure) co_await state_->reportFailure(state_->l10n().deleteFailed(isolated(platform::describeError(failure))), failure);
}

// An empty relativeFolder means the top of the received folder, which is created if missing;
// otherwise the root is only looked up and the sub-folder is appended after '/'. An empty root
// ends the task silently. On an exception the error text replaces the path, so the failure note
// names either the folder that did not open or the error.
QCoro::Task<void> ReceivingController::openReceivedFolder(QString relativeFolder) {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    QString path;
    bool opened = false;
    try {
        // The top is made when missing, as the server start makes it; a
        // sub-folder that is gone is reported.
        QString root;
        if (relativeFolder.isEmpty()) root = co_await services.transfer->makeReceivedFolder();
        else root = co_await services.transfer->receivedFolderPath();
        if (root.isEmpty()) co_return;
        path = relativeFolder.isEmpty() ? root : root + QLatin1Char('/') + relativeFolder;
        opened = co_await services.folderOpener->openFolder(path);
    } catch (...) {
        path = platform::describeError(std::current_exception());
    }
    if (!opened && state_->mounted()) state_->snack(state_->l10n().openFolderFailed(isolated(path)));
}

} // namespace quaylet::detail
