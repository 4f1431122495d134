/*
 * Tests withSendRetries, which reruns an asynchronous action after it fails, calls onRetry with
 * the next attempt number before each wait, and waits through the clock it is given.
 * RecordingClock logs every wait and returns at once, and FlakyAction logs its attempts into the
 * same list. One QStringList therefore shows the exact order of attempts, retry notices and waits.
 * The expected logs fix the schedule: 2000 ms after the first failure, 6000 ms after each later
 * one, and five attempts before the last error is rethrown. A throwing onRetry or a
 * PeerRefusedError ends the loop at once. The last test swaps in a plain FakeClock to show that
 * waits are timers on that clock.
 */
#include "app/screens/send_retries.h"

#include "platform/errors.h"
#include "tests/support/test_support.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace std::chrono;

namespace {

// A clock whose waits return at once and are written into the shared log.
class RecordingClock : public platform::FakeClock {
public:
    // Keeps a reference to the log, so the log must outlive the clock; Fixture declares log first
    // for this reason.
    explicit RecordingClock(QStringList &log) : log_(log) {}
    // Records the requested duration and finishes immediately, so the retry schedule runs with no
    // real time passing.
    QCoro::Task<void> delay(milliseconds duration) override {
        log_.append(QStringLiteral("wait %1").arg(duration.count()));
        co_return;
    }

private:
    QStringList &log_;
};

// An action that fails its first `failures` attempts, then answers the attempt number.
struct FlakyAction {
    QStringList *log;
    int failures;
    int attempts = 0;

    QCoro::Task<int> run() {
        ++attempts;
        log->append(QStringLiteral("attempt %1").arg(attempts));
        // Attempts up to failures throw. For example, failures 2 throws on attempts 1 and 2, and
        // attempt 3 returns 3.
        if (attempts <= failures) throw platform::NetworkError(QStringLiteral("failure %1").arg(attempts));
        co_return attempts;
    }
};

struct Fixture {
    QStringList log;
    RecordingClock clock{log};
    // The lambda captures this, so a copied Fixture's onRetry would still write into the
    // original's log.
    std::function<void(int)> onRetry = [this](int attempt) { log.append(QStringLiteral("retry %1").arg(attempt)); };
};

TEST(WithSendRetries, FirstSuccessRunsOnceWithoutWaiting) {
    Fixture f;
    FlakyAction action{&f.log, 0};
    EXPECT_EQ(testsupport::run(withSendRetries<int>([&action] { return action.run(); }, f.onRetry, f.clock)), 1);
    EXPECT_EQ(f.log, QStringList{"attempt 1"});
}

TEST(WithSendRetries, RetriesAfterTwoFailuresCallingOnRetryBeforeEachWait) {
    Fixture f;
    FlakyAction action{&f.log, 2};
    EXPECT_EQ(testsupport::run(withSendRetries<int>([&action] { return action.run(); }, f.onRetry, f.clock)), 3);
    // Two failures give two retry notices (attempts 2 and 3) with waits of 2000 and then 6000 ms;
    // the third attempt returns 3.
    EXPECT_EQ(f.log, (QStringList{"attempt 1", "retry 2", "wait 2000", "attempt 2", "retry 3", "wait 6000", "attempt 3"}));
}

TEST(WithSendRetries, GivesUpAfterFiveAttemptsWithTheFifthFailure) {
    Fixture f;
    FlakyAction action{&f.log, 100};
    try {
        testsupport::run(withSendRetries<int>([&action] { return action.run(); }, f.onRetry, f.clock));
        FAIL() << "expected the fifth failure";
    } catch (const platform::NetworkError &error) {
        EXPECT_EQ(error.message(), "failure 5");
    }
    EXPECT_EQ(f.log, (QStringList{"attempt 1", "retry 2", "wait 2000", "attempt 2", "retry 3", "wait 6000",
                                  "attempt 3", "retry 4", "wait 6000", "attempt 4", "retry 5", "wait 6000",
                                  "attempt 5"}));
}

TEST(WithSendRetries, AFailingOnRetryEndsTheLoopAtOnce) {
    Fixture f;
    FlakyAction action{&f.log, 100};
    const std::function<void(int)> refuse = [](int) { throw platform::StateError(QStringLiteral("stopped")); };
    EXPECT_THROW(testsupport::run(withSendRetries<int>([&action] { return action.run(); }, refuse, f.clock)),
                 platform::StateError);
    // onRetry throws before any wait, so the first attempt is the only one.
    EXPECT_EQ(action.attempts, 1);
}

QCoro::Task<int> refuse(int *attempts) {
    ++*attempts;
    throw platform::PeerRefusedError(QStringLiteral("Desk refused the transfer: too deep"));
    // The co_return makes this a coroutine, so the exception reaches withSendRetries through the
    // returned task, after attempts has been counted.
    co_return 0;
}

TEST(WithSendRetries, ARefusalForGoodEndsTheLoopAtOnce) {
    Fixture f;
    int attempts = 0;
    try {
        testsupport::run(withSendRetries<int>([&attempts] { return refuse(&attempts); }, f.onRetry, f.clock));
        FAIL() << "expected the refusal";
    } catch (const platform::PeerRefusedError &error) {
        EXPECT_EQ(error.message(), "Desk refused the transfer: too deep");
    }
    EXPECT_EQ(attempts, 1);
    // The empty log also shows that onRetry was never called and no wait was made.
    EXPECT_TRUE(f.log.isEmpty()) << "neither told as a retry nor waited for";
}

QCoro::Task<void> failOnce(int *attempts) {
    // Fails only on the first call, with a FileSystemError, which is retried just like the network
    // failures above.
    if (++*attempts == 1) throw platform::FileSystemError(QStringLiteral("busy"), QStringLiteral("/x"));
    co_return;
}

TEST(WithSendRetries, ActionsWithoutAValueAsTheSendAndSyncCallersUse) {
    Fixture f;
    int attempts = 0;
    testsupport::run(withSendRetries<void>([&attempts] { return failOnce(&attempts); }, f.onRetry, f.clock));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(f.log, (QStringList{"retry 2", "wait 2000"}));
}

TEST(WithSendRetries, WaitsAreTimerWaitsOnTheInjectedClock) {
    platform::FakeClock clock;
    QStringList log;
    FlakyAction action{&log, 1};
    bool finished = false;
    // The coroutine takes pointers as parameters instead of lambda captures, so its frame does not
    // depend on the lambda object staying alive.
    auto body = [](FlakyAction *action, platform::FakeClock *clock, bool *finished) -> QCoro::Task<void> {
        co_await withSendRetries<int>([action] { return action->run(); }, [](int) {}, *clock);
        *finished = true;
    };
    auto task = body(&action, &clock, &finished);
    // Runs the first attempt, which fails and starts the 2000 ms wait on the fake clock.
    platform::drainEvents();
    EXPECT_EQ(action.attempts, 1);
    // One millisecond short of the first wait, so no second attempt happens yet.
    clock.advance(milliseconds(1999));
    EXPECT_EQ(action.attempts, 1);
    EXPECT_FALSE(finished);
    // The last millisecond fires the timer. The second attempt then succeeds inside advance, so
    // finished is already set when it returns.
    clock.advance(milliseconds(1));
    EXPECT_EQ(action.attempts, 2);
    EXPECT_TRUE(finished);
}

} // namespace
