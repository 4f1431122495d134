// The desktop host as `quaylet` builds it (single-instance step, production
// services, main window), steered through standard input so that a test can
// pair two copies of it:
//   sweep    presses "scan this network" in the Devices pane (only inside a
//            network namespace of its own: never on the machine's networks)
//   accept   waits (up to a minute) for the connection request and presses Accept
//   peers    prints "peers " and the paired device ids, comma-separated
// It prints "ready <device id>" once its identity is loaded, and "accepted"
// after an accept. Run it with its own HOME: it keeps its state there.
#include "app/home/home_state.h"
#include "app/home/quaylet_home.h"
#include "host/app_delegate.h"
#include "host/desktop_services.h"
#include "host/main_window.h"
#include "tests/tools/netns_guard.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

quaylet::QuayletHome *homeOf(QWidget &window) { return window.findChild<quaylet::QuayletHome *>(); }

// Presses the Devices pane's own button once the home screen shows it (the
// splash goes first).
void sweep(QWidget &window, int triesLeft) {
    if (QWidget *pane = window.findChild<QWidget *>(QStringLiteral("devicesPane"))) {
        auto *button = pane->findChild<QPushButton *>(QStringLiteral("scanNetwork"));
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            say(QStringLiteral("sweeping"));
            return;
        }
    }
    if (triesLeft <= 0) {
        say(QStringLiteral("no devices pane"));
        return;
    }
    QTimer::singleShot(50, &window, [&window, triesLeft] { sweep(window, triesLeft - 1); });
}

void acceptWhenAsked(QWidget &window, int triesLeft) {
    for (QDialog *dialog : window.findChildren<QDialog *>(QStringLiteral("connectionRequest"))) {
        if (!dialog->isVisible()) continue;
        dialog->findChild<QPushButton *>(QStringLiteral("accept"))->click();
        say(QStringLiteral("accepted"));
        return;
    }
    if (triesLeft <= 0) {
        say(QStringLiteral("no request"));
        return;
    }
    QTimer::singleShot(50, &window, [&window, triesLeft] { acceptWhenAsked(window, triesLeft - 1); });
}

void printPeers(QWidget &window) {
    QStringList ids;
    for (const quaylet::QrPeer &peer : homeOf(window)->controllers().state->fields().peers) ids << peer.deviceId();
    say(QStringLiteral("peers ") + ids.join(QLatin1Char(',')));
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quaylet"));
    QApplication::setApplicationName(QStringLiteral("Quaylet"));
    host::AppDelegate delegate;
    if (!delegate.applicationWillFinishLaunching()) {
        say(QStringLiteral("another copy runs"));
        return 1;
    }
    host::DesktopServices services;
    host::MainWindow window(services.hostServices());
    delegate.attach(window);
    window.show();

    bool ready = false;
    QTimer readiness;
    QObject::connect(&readiness, &QTimer::timeout, &window, [&] {
        quaylet::QuayletHome *home = homeOf(window);
        if (ready || !home) return;
        if (const auto &local = home->controllers().state->fields().localPeer) {
            ready = true;
            say(QStringLiteral("ready ") + local->deviceId());
        }
    });
    readiness.start(50);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            QApplication::quit(); // the test went away
            return;
        }
        pending.append(buffer, read);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "sweep") {
                if (tools::inNetworkNamespaceOfItsOwn()) sweep(window, 400);
                else say(QStringLiteral("refused: not in a network namespace of its own"));
            }
            else if (command == "accept") acceptWhenAsked(window, 1200);
            else if (command == "peers") printPeers(window);
        }
    });
    return application.exec();
}
