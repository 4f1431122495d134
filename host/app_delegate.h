#pragma once

#include "platform/single_instance.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace host {

// The start-up step that keeps one running copy per user, and what the
// application does when a later copy asks for its window.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QString lockFolder = platform::SingleInstance::defaultFolder(), QObject *parent = nullptr);

    // Takes the single-instance lock. When another copy holds it, or the lock
    // cannot be taken at all, asks the holder to bring its window forward and
    // answers false: this copy must then quit before it starts anything (no
    // port, no preferences, no sync), or two first starts would make two
    // different identities.
    bool applicationWillFinishLaunching();

    // From now on a later copy's request brings `window` forward.
    void attach(QWidget &window);

    // Closing the main window, the only one, quits the application.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

private:
    platform::SingleInstance singleInstance_;
    QPointer<QWidget> window_;
};

// Shows `window`, restores it when minimised (keeping it maximised or full
// screen if it was), raises it above the others and gives it the focus.
void bringForward(QWidget &window);

} // namespace host
