#pragma once

#include "app/screens/app_dialog.h"
#include "app/screens/sync_draft.h"
#include "app/transfer/qr_identity_io.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class FolderPicker;
}

namespace quaylet {

class ClampedText;

// The add-Sync dialog: one source (the whole photo library or one folder) and
// one paired device to keep it copied to. It changes nothing itself: it
// closes with the new profile, or with nothing on Cancel or dismissal. Enter
// adds while Add is enabled; Escape cancels.
class SyncConfigDialog : public AppDialog {
    Q_OBJECT
public:
    // `folders` null: the desktop's folder dialog over this one.
    SyncConfigDialog(QList<QrPeer> peers, QString profileId, std::shared_ptr<platform::FolderPicker> folders,
                     QWidget *parent);

    SyncSource source() const { return source_; }
    const std::optional<QString> &folderPath() const { return folderPath_; }
    std::optional<QrPeer> peer() const;
    // Set once the dialog closed by Add.
    const std::optional<SyncDraft> &draft() const { return draft_; }

    QRadioButton *wholeMediaButton() const { return wholeMedia_; }
    QRadioButton *folderButton() const { return folder_; }
    QPushButton *chooseFolderButton() const { return chooseFolder_; }
    ClampedText *folderPathText() const { return pathText_; }
    QComboBox *deviceBox() const { return devices_; }
    QPushButton *addSyncButton() const { return add_; }
    QPushButton *cancelButton() const { return cancel_; }

    // Asks the folder dialog for one folder. A cancel changes nothing; a
    // failure shows the error dialog and keeps the choices made.
    QCoro::Task<void> chooseFolder();

    // Accepting makes the draft, and is refused while the choices make none.
    void done(int result) override;

private:
    void setSource(SyncSource source);
    void refresh();
    bool complete() const;

    QList<QrPeer> peers_;
    QString profileId_;
    std::shared_ptr<platform::FolderPicker> folders_;
    SyncSource source_ = SyncSource::gallery;
    std::optional<QString> folderPath_;
    std::optional<SyncDraft> draft_;

    QRadioButton *wholeMedia_;
    QRadioButton *folder_;
    QWidget *folderSection_;
    QPushButton *chooseFolder_;
    ClampedText *pathText_;
    QComboBox *devices_;
    QPushButton *cancel_;
    QPushButton *add_;
};

// Shows the dialog window-modal over `context`'s window and completes with
// the new profile, or none when it was cancelled or dismissed.
QCoro::Task<std::optional<SyncDraft>> showSyncConfigDialog(QWidget *context, QList<QrPeer> peers, QString profileId,
                                                          std::shared_ptr<platform::FolderPicker> folders = nullptr);

} // namespace quaylet
