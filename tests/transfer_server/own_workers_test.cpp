// The receiving server waits only for threads of its own: with every thread of
// Qt's global pool taken by the app's long jobs, an upload still completes.
#include "server_fixture.h"

#include <QThreadPool>
#include <atomic>
#include <latch>

using namespace servertest;

namespace {

// Takes every thread of the global pool until it goes, as the app's long jobs
// (hashing files to send, copying received files, video frames) can.
class GlobalPoolHeld {
public:
    GlobalPoolHeld() : pool_(*QThreadPool::globalInstance()), threads_(pool_.maxThreadCount()) {
        for (int i = 0; i < threads_; ++i) {
            pool_.start([this] {
                ++holding_;
                release_.wait();
            });
        }
        waitUntil([this] { return holding_ == threads_; }, "every thread of the global pool held");
    }
    ~GlobalPoolHeld() {
        release_.count_down();
        pool_.waitForDone();
    }
    // A job started now waits for a free thread.
    bool isHeld() const {
        std::atomic<bool> ran{false};
        const bool started = pool_.tryStart([&ran] { ran = true; });
        return !started && !ran;
    }

private:
    QThreadPool &pool_;
    const int threads_;
    std::atomic<int> holding_{0};
    std::latch release_{1};
};

class OwnWorkersTest : public ServerTest {};

TEST_F(OwnWorkersTest, AnUploadWithAHashCompletesWhileTheGlobalPoolIsHeld) {
    start();
    // More than the hashing queue holds, so the upload waits for its hashing.
    const QByteArray bytes = patternBytes(9 << 20, 3);
    openSession(sessionBody("held", "Laptop", {fileEntry("f1", QStringLiteral("big.bin"), bytes)}));

    const GlobalPoolHeld held;
    ASSERT_TRUE(held.isHeld());
    const HttpAnswer uploaded = client->upload(QStringLiteral("/api/upload/held/f1"), bytes, 0);
    EXPECT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    EXPECT_EQ(testsupport::readFile(receipts() + QStringLiteral("/Laptop/big.bin")), bytes);

    const HttpAnswer status = client->get(QStringLiteral("/api/session/held/status"));
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(nlohmann::ordered_json::parse(status.body.toStdString())["overallStatus"], "completed");
}

} // namespace
