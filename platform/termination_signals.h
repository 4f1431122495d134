#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM and SIGINT into a call on the event loop, so a process asked
// to end (by the session, a service manager or Ctrl+C) closes as when its
// window is closed: its destructors run and its state is stored. Only one may
// exist at a time; its destruction puts the signals' previous handling back.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void(int)> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace platform
