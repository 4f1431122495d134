#include "platform/dialogs.h"

#include "platform/async.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <memory>

namespace platform {

QCoro::Task<int> showDialog(QDialog *dialog) {
    Completer<int> finished;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [finished, dialog](int result) mutable {
        finished.complete(result);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [finished]() mutable { finished.complete(QDialog::Rejected); });
    dialog->open();
    co_return co_await finished;
}

QCoro::Task<std::optional<QString>> DesktopFolderPicker::chooseFolder() {
    if (open_ && open_->isVisible()) {
        open_->raise();
        open_->activateWindow();
        co_return std::nullopt;
    }
    auto *dialog = new QFileDialog(parent_ ? parent_->window() : nullptr);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (!acceptLabel_.isEmpty()) dialog->setLabelText(QFileDialog::Accept, acceptLabel_);
    // Nothing of this object is touched after the wait: the picker may be gone
    // by then, and open_ clears itself with the dialog.
    open_ = dialog;
    // The chosen folder must be read before the dialog deletes itself.
    std::optional<QString> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [&chosen](const QString &path) { chosen = path; });
    const int result = co_await showDialog(dialog);
    if (result != QDialog::Accepted || !chosen || chosen->isEmpty()) co_return std::nullopt;
    co_return chosen;
}

namespace {

// Opens `dialog` and answers what it selected once it has finished; none when
// it was closed without a choice.
QCoro::Task<std::optional<QStringList>> selectionOf(QFileDialog *dialog) {
    // The selection must be read before the dialog deletes itself.
    auto chosen = std::make_shared<std::optional<QStringList>>();
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen](const QStringList &paths) { *chosen = paths; });
    const int result = co_await showDialog(dialog);
    if (result != QDialog::Accepted || !*chosen || (*chosen)->isEmpty()) co_return std::nullopt;
    co_return **chosen;
}

} // namespace

QCoro::Task<std::optional<QStringList>> chooseFiles(QWidget *parent) {
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    co_return co_await selectionOf(dialog);
}

QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title) {
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const std::optional<QStringList> chosen = co_await selectionOf(dialog);
    if (!chosen || chosen->first().isEmpty()) co_return std::nullopt;
    co_return chosen->first();
}

} // namespace platform
