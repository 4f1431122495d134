#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace platform {

// Opens `dialog` window-modal with open() and completes with its result code
// once it has finished (accepted, rejected, Escape or the window closed) or has
// been destroyed (then QDialog::Rejected). Never a nested event loop: the rest
// of the application keeps running while the dialog is up. The dialog deletes
// itself after it finishes.
QCoro::Task<int> showDialog(QDialog *dialog);

// The platform's folder dialog: one folder, default title, no initial folder.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's path, or none when the user closed the dialog.
    virtual QCoro::Task<std::optional<QString>> chooseFolder() = 0;
};

// The desktop's own folder dialog, window-modal over `parent`'s window.
class DesktopFolderPicker : public FolderPicker {
public:
    explicit DesktopFolderPicker(QWidget *parent) : parent_(parent) {}
    QCoro::Task<std::optional<QString>> chooseFolder() override;

private:
    QWidget *parent_;
};

// The desktop's file dialog for several existing files of any type,
// window-modal over `parent`'s window: the chosen paths, none when closed.
QCoro::Task<std::optional<QStringList>> chooseFiles(QWidget *parent);
// The desktop's folder dialog titled `title`, window-modal over `parent`'s
// window: the chosen folder, none when closed.
QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title);

} // namespace platform
