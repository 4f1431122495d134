#pragma once

#include "platform/single_instance.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace host {

// The start-up step that keeps one running copy per user, and what the
// application does when a later copy asks for its window.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Shows a message to the user and returns once it was read.
    using MessagePresenter = std::function<void(const QString &message)>;

    explicit AppDelegate(QString lockFolder = platform::SingleInstance::defaultFolder(),
                         QString socketFolder = platform::SingleInstance::defaultSocketFolder(),
                         MessagePresenter showMessage = showMessageBox, QObject *parent = nullptr);

    // Takes the single-instance lock. When another copy holds it, or the lock
    // cannot be taken at all, asks the holder to bring its window forward and
    // answers false: this copy must then quit before it starts anything (no
    // port, no preferences, no sync), or two first starts would make two
    // different identities. When no copy answers (a lock held from another
    // computer sharing the home folder, or a folder that takes no locks), the
    // user is told why, with the lock file named, before this copy quits.
    bool applicationWillFinishLaunching();

    // From now on a later copy's request brings `window` forward.
    void attach(QWidget &window);

    // Closing the main window, the only one, quits the application.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // The message when no running copy answered.
    static QString noAnswerMessage(const QString &lockFile, const QString &reason);
    // A plain-text message box, waited for.
    static void showMessageBox(const QString &message);

private:
    platform::SingleInstance singleInstance_;
    MessagePresenter showMessage_;
    QPointer<QWidget> window_;
};

// Shows `window`, restores it when minimised (keeping it maximised or full
// screen if it was), raises it above the others and gives it the focus. A
// non-empty `activationToken` (from the copy the user just started) lets a
// Wayland desktop hand the focus over.
void bringForward(QWidget &window, const QString &activationToken = {});

} // namespace host
