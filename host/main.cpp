// The desktop executable: one running copy per user, one window.
#include "host/app_delegate.h"
#include "host/desktop_services.h"
#include "host/main_window.h"
#include "platform/errors.h"
#include "platform/memory_release.h"
#include "platform/open_file_limit.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int main(int argc, char **argv) {
    platform::returnFreedMemoryToTheSystem();
    // Room for the LAN sweep's sockets next to every connection being served.
    platform::raiseOpenFileLimit();
    QApplication application(argc, argv);
    // Data and settings folders are named after these (".../Quaylet").
    QApplication::setOrganizationName(QStringLiteral("Quaylet"));
    QApplication::setApplicationName(QStringLiteral("Quaylet"));
    QApplication::setQuitOnLastWindowClosed(host::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // Before any service exists: a second copy brings the first forward and
    // quits without opening the preferences or the port.
    host::AppDelegate delegate;
    if (!delegate.applicationWillFinishLaunching()) return 0;

    std::unique_ptr<host::DesktopServices> services;
    try {
        services = std::make_unique<host::DesktopServices>();
    } catch (const std::exception &error) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quaylet"), platform::describeError(error));
        box.setTextFormat(Qt::PlainText); // the text holds a path
        box.exec();
        return 1;
    }
    host::MainWindow window(services->hostServices());
    delegate.attach(window);
    // Asked to end by the session or a terminal, the window closes as when the
    // user closes it: a running sync stores where it stood.
    platform::TerminationSignals termination([](int) { QCoreApplication::quit(); });
    window.show();
    return application.exec();
}
