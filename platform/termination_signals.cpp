/*
 * Routes SIGTERM and SIGINT through a socket pair shared by the whole process. The handler writes
 * the signal number as one byte, and a QSocketNotifier on the read end passes it to onSignal_ on
 * the event loop. Because that pair is global, only one instance may exist at a time.
 */
#include "platform/termination_signals.h"

#include "platform/errors.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler may only write a byte; the notifier reads it on the event loop.
int signalPipe[2] = {-1, -1};
struct sigaction previousTerm {};
struct sigaction previousInt {};

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // An open read end means another instance is live.
    if (signalPipe[0] >= 0) throw StateError(QStringLiteral("Termination signals are handled already."));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        throw StateError(QStringLiteral("Could not make the signal pipe."));
    }
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1 && onSignal_) onSignal_(int(byte));
    });
    struct sigaction action {};
    action.sa_handler = platform::onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    // Resetting the pair lets a later instance be made.
    signalPipe[0] = signalPipe[1] = -1;
}

} // namespace platform
