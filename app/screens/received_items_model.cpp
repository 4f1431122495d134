/*
 * A flat list model with folder rows first and file rows after them. Every row answers the custom
 * roles, and keys are stable across updates. setItems compares the new content with the old.
 * Changed rows reset the model. A change only to the pick set emits one dataChanged for
 * SelectedRole over the rows whose check flips, which keeps views' scroll position and focus.
 */
#include "app/screens/received_items_model.h"

namespace quaylet {

namespace {

// A file with the same path but a new size or modification time counts as a different row, which
// forces a reset.
bool sameFile(const LocalFile &a, const LocalFile &b) {
    return a.path == b.path && a.size == b.size && a.modified == b.modified;
}

} // namespace

void ReceivedItemsModel::setItems(QList<ReceivedFolder> folders, QList<LocalFile> files, QSet<QString> pickedPaths) {
    // When both lists share their data, the per-file comparison is skipped.
    const bool sameRows = folders == folders_ && files.size() == files_.size() &&
                          (files.isSharedWith(files_) || std::equal(files.cbegin(), files.cend(), files_.cbegin(), sameFile));
    if (!sameRows) {
        beginResetModel();
        folders_ = std::move(folders);
        files_ = std::move(files);
        picked_ = std::move(pickedPaths);
        endResetModel();
        return;
    }
    // The same rows with the same picks emit nothing.
    if (pickedPaths == picked_) return;
    // Only the selection changed: the rows whose check mark flips.
    int first = -1;
    int last = -1;
    for (qsizetype i = 0; i < files_.size(); ++i) {
        if (picked_.contains(files_[i].path) == pickedPaths.contains(files_[i].path)) continue;
        const int row = int(folders_.size() + i);
        if (first < 0) first = row;
        last = row;
    }
    picked_ = std::move(pickedPaths);
    // When the picks differ only in paths that no listed file has, no rows flip and no signal is
    // sent.
    if (first >= 0) emit dataChanged(index(first), index(last), {SelectedRole});
}

int ReceivedItemsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(folders_.size() + files_.size());
}

bool ReceivedItemsModel::isSelected(int row) const { return !isFolder(row) && picked_.contains(fileAt(row).path); }

QString ReceivedItemsModel::keyAt(int row) const {
    // Folder keys end in "/", so a folder and a file with the same relative path never share a
    // key.
    return isFolder(row) ? folderAt(row).path + QLatin1Char('/') : fileAt(row).relativePath;
}

int ReceivedItemsModel::rowOfKey(const QString &key) const {
    // A linear scan over all rows; it returns -1 when no row has the key.
    for (int row = 0; row < rowCount(); ++row) {
        if (keyAt(row) == key) return row;
    }
    return -1;
}

QVariant ReceivedItemsModel::data(const QModelIndex &index, int role) const {
    // An invalid or out-of-range index yields an empty variant for every role.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return isFolder(row) ? folderAt(row).name : fileAt(row).name;
    case IsFolderRole: return isFolder(row);
    // FolderRole is empty for file rows and FileRole is empty for folder rows.
    case FolderRole: return isFolder(row) ? QVariant::fromValue(folderAt(row)) : QVariant();
    case FileRole: return isFolder(row) ? QVariant() : QVariant::fromValue(fileAt(row));
    case SelectedRole: return isSelected(row);
    case KeyRole: return keyAt(row);
    default: return {};
    }
}

} // namespace quaylet
