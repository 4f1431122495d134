#pragma once

#include "app/screens/received_folders.h"

#include <QAbstractListModel>
#include <QSet>

namespace quaylet {

// The open folder of the received-files browser as one list: its sub-folders
// first, then its shown files. Grid and list both view it; rows are painted by
// a delegate, never one widget per file.
class ReceivedItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsFolderRole = Qt::UserRole + 1,
        FolderRole, // ReceivedFolder
        FileRole,   // LocalFile
        SelectedRole,
        KeyRole, // the relative path, stable across updates
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes the new content. When the same items are shown again only what
    // changed is announced, so views keep their scroll position, current item
    // and focus.
    void setItems(QList<ReceivedFolder> folders, QList<LocalFile> files, QSet<QString> pickedPaths);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool isFolder(int row) const { return row < folders_.size(); }
    const ReceivedFolder &folderAt(int row) const { return folders_[row]; }
    const LocalFile &fileAt(int row) const { return files_[row - folders_.size()]; }
    bool isSelected(int row) const;
    int rowOfKey(const QString &key) const;
    const QList<LocalFile> &files() const { return files_; }

private:
    QString keyAt(int row) const;

    QList<ReceivedFolder> folders_;
    QList<LocalFile> files_;
    QSet<QString> picked_;
};

} // namespace quaylet

Q_DECLARE_METATYPE(quaylet::ReceivedFolder)
Q_DECLARE_METATYPE(quaylet::LocalFile)
