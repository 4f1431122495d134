#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;

namespace platform {

// What closes a dialog besides its own buttons.
enum class Dismissal {
    // Escape or closing its window: the desktop's file and folder dialogs.
    byEscape,
    // Also a click outside it, on the window it stands over or on another
    // dialog of that window, as Escape does (the click goes no further).
    byEscapeOrClickOutside,
};

// Opens `dialog` modal to its parent's window and completes with its result
// code once it has finished (accepted, rejected, Escape, a dismissing click or
// the window closed) or has been destroyed (then QDialog::Rejected). Never a
// nested event loop: the rest of the application keeps running while the
// dialog is up. The dialog deletes itself after it finishes.
QCoro::Task<int> showDialog(QDialog *dialog, Dismissal dismissal = Dismissal::byEscape);

// Where the file and folder dialogs below open: the folder of the last pick
// of any of them in this process (the folder a file was picked from, or the
// folder picked), while it exists; else the user's home folder.
QString dialogStartFolder();

// The platform's folder dialog: one folder, default title, no initial folder.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's path, or none when the user closed the dialog.
    virtual QCoro::Task<std::optional<QString>> chooseFolder() = 0;
};

// The desktop's own folder dialog, window-modal over `parent`'s window (the
// main window), so it can neither hide behind it nor be opened twice from it.
// It opens in the start folder.
// Asked again while its dialog is open, it brings that dialog to the front and
// the second call answers none.
class DesktopFolderPicker : public FolderPicker {
public:
    // `acceptLabel`: the text of the default button; empty keeps the dialog's own.
    explicit DesktopFolderPicker(QWidget *parent, QString acceptLabel = {})
        : parent_(parent), acceptLabel_(std::move(acceptLabel)) {}
    QCoro::Task<std::optional<QString>> chooseFolder() override;

private:
    QPointer<QWidget> parent_;
    QString acceptLabel_;
    QPointer<QFileDialog> open_;
};

// The desktop's file dialog for several existing files of any type,
// window-modal over `parent`'s window and opening in the start folder: the
// chosen paths, none when closed.
QCoro::Task<std::optional<QStringList>> chooseFiles(QWidget *parent);
// The desktop's folder dialog titled `title`, window-modal over `parent`'s
// window and opening in the start folder: the chosen folder, none when closed.
QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title);

} // namespace platform
