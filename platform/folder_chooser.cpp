/*
 * Opens a directory-only file dialog without blocking and reports, once it finishes, the first
 * selected folder or none. The dialog deletes itself when closed, so nothing else has to own or
 * free it.
 */
#include "platform/folder_chooser.h"

#include <QFileDialog>

namespace platform {

void DialogFolderChooser::choose(Done done) {
    auto *dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // An empty selection or an empty first path counts the same as a cancel.
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.constFirst().isEmpty()) {
            done(chosen.constFirst());
        } else {
            done(std::nullopt);
        }
    });
    dialog->open();
}

} // namespace platform
