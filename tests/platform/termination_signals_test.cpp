#include "platform/termination_signals.h"


#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>

namespace {

int caught = 0;
void countSignal(int) { ++caught; }

// SIGTERM and SIGINT reach the callback on the event loop, not inside the
// signal handler, and the handling before it comes back afterwards.
TEST(TerminationSignals, EachSignalReachesTheEventLoopAndThePreviousHandlingReturns) {
    std::signal(SIGTERM, countSignal);
    std::signal(SIGINT, countSignal);
    caught = 0;
    {
        QList<int> seen;
        platform::TerminationSignals handling([&seen](int number) { seen.append(number); });
        std::raise(SIGTERM);
        EXPECT_TRUE(seen.isEmpty()) << "nothing runs inside the handler";
        for (int i = 0; i < 100 && seen.size() < 1; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::raise(SIGINT);
        for (int i = 0; i < 100 && seen.size() < 2; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(seen, (QList<int>{SIGTERM, SIGINT}));
        EXPECT_EQ(caught, 0);
        EXPECT_THROW(platform::TerminationSignals([](int) {}), std::exception) << "one at a time";
    }
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_EQ(caught, 2);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
