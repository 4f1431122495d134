#include "platform/dialogs.h"

#include "platform/async.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace platform {

namespace {

QString &lastPickedFolder() {
    static QString folder;
    return folder;
}

void rememberPickedFolder(const QString &folder) {
    if (!folder.isEmpty()) lastPickedFolder() = QFileInfo(folder).absoluteFilePath();
}

// A new desktop file dialog over `parent`'s window, opening in the start
// folder: without one it would open in the process's working directory.
QFileDialog *newFileDialog(QWidget *parent, const QString &title = {}) {
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setDirectory(dialogStartFolder());
    return dialog;
}

// Whether `widget` is `dialog` or lies in a window opened from it (a
// drop-down list, a file dialog, a tooltip), following parents across windows.
bool belongsTo(const QWidget *widget, const QDialog *dialog) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == dialog) return true;
    }
    return false;
}

const QWidget *rootWindow(const QWidget *widget) {
    const QWidget *root = widget->window();
    while (root->parentWidget()) root = root->parentWidget()->window();
    return root;
}

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// Keeps the rest of a dialog's window hierarchy from input while the dialog
// shows, as window modality does, and dismisses the dialog on a press there.
// The toolkit's own modality cannot serve: it drops a press on a blocked
// window before anything sees it. Of several such dialogs the newest that
// shows is the one in front, and the one a click dismisses.
class OutsideClickDismissal : public QObject {
public:
    explicit OutsideClickDismissal(QDialog *dialog) : QObject(dialog), dialog_(dialog) {
        open().append(this);
        qApp->installEventFilter(this);
        connect(dialog, &QDialog::finished, this, &OutsideClickDismissal::handBackKeys);
    }
    ~OutsideClickDismissal() override { open().removeAll(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType() || !isInput(event->type()) || !inFront()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (belongsTo(widget, dialog_) || rootWindow(widget) != rootWindow(dialog_)) return false;
        if (event->type() == QEvent::ShortcutOverride) event->accept(); // no shortcut of that window fires
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
            swallowNextRelease();
            dialog_->reject();
        }
        return true;
    }

private:
    static QList<OutsideClickDismissal *> &open() {
        static QList<OutsideClickDismissal *> list;
        return list;
    }

    // Once closed, the keys go back to the dialog now in front, else to the
    // window it stood over, unless the user went to another window meanwhile.
    void handBackKeys() {
        QWidget *next = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
        for (auto it = open().crbegin(); it != open().crend(); ++it) {
            QDialog *other = (*it)->dialog_;
            if (other != dialog_ && other->isVisible() && rootWindow(other) == rootWindow(dialog_)) {
                next = other;
                break;
            }
        }
        const QWidget *active = QApplication::activeWindow();
        const bool ours = !active || active == dialog_ || rootWindow(active) == rootWindow(dialog_);
        if (next && next->isVisible() && ours) next->activateWindow();
    }

    bool inFront() const {
        if (!dialog_->isVisible()) return false;
        for (auto it = open().crbegin(); it != open().crend(); ++it) {
            if ((*it)->dialog_->isVisible()) return *it == this;
        }
        return false;
    }

    // The release of the dismissing press reaches no control under it either.
    static void swallowNextRelease() {
        class Swallow : public QObject {
        protected:
            bool eventFilter(QObject *, QEvent *event) override {
                const QEvent::Type type = event->type();
                const bool release = type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd;
                // A press first: that release went astray, this one is the user's.
                if (!release && type != QEvent::MouseButtonPress && type != QEvent::TouchBegin) return false;
                qApp->removeEventFilter(this);
                deleteLater();
                return release;
            }
        };
        qApp->installEventFilter(new Swallow);
    }

    QDialog *dialog_;
};

} // namespace

QString dialogStartFolder() {
    const QString &last = lastPickedFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QDir::homePath();
}

QCoro::Task<int> showDialog(QDialog *dialog, Dismissal dismissal) {
    Completer<int> finished;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QDialog::finished, dialog, [finished, dialog](int result) mutable {
        finished.complete(result);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [finished]() mutable { finished.complete(QDialog::Rejected); });
    if (dismissal == Dismissal::byEscapeOrClickOutside) {
        new OutsideClickDismissal(dialog);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setResult(0);
        dialog->show();
        // The keys go to the dialog, as to a modal one.
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }
    co_return co_await finished;
}

QCoro::Task<std::optional<QString>> DesktopFolderPicker::chooseFolder() {
    if (open_ && open_->isVisible()) {
        open_->raise();
        open_->activateWindow();
        co_return std::nullopt;
    }
    QFileDialog *dialog = newFileDialog(parent_);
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
    rememberPickedFolder(*chosen);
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
    QFileDialog *dialog = newFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    std::optional<QStringList> chosen = co_await selectionOf(dialog);
    if (chosen) rememberPickedFolder(QFileInfo(chosen->first()).absolutePath());
    co_return chosen;
}

QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title) {
    QFileDialog *dialog = newFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const std::optional<QStringList> chosen = co_await selectionOf(dialog);
    if (!chosen || chosen->first().isEmpty()) co_return std::nullopt;
    rememberPickedFolder(chosen->first());
    co_return chosen->first();
}

} // namespace platform
