// The one server instance of the process: starts, stops and identity resets.
#include "server_fixture.h"

#include <QFileInfo>
#include <QTcpServer>

using namespace servertest;
using quaylet::TransferServer;

namespace {

// Binding port 0 on localhost makes the system pick an unused port; the probe closes when it goes
// out of scope at return, so the port is free again for the server to bind.
quint16 freePort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

class LifecycleTest : public ServerTest {};

// A second start while an instance runs returns that same instance, even with another device name,
// so its arguments never make a second server.
TEST_F(LifecycleTest, StartsAnswerTheRunningInstance) {
    const auto first = start();
    const auto second = testsupport::run(TransferServer::start(ctx, QStringLiteral("other-device")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(TransferServer::instance(), first);
    EXPECT_EQ(first->root(), receipts());
    EXPECT_TRUE(QFileInfo(receipts()).isDir());
}

// Coroutine helpers taking their arguments by value (no capturing lambdas).
QCoro::Task<void> startInto(quaylet::TransferContext ctx, std::shared_ptr<TransferServer> *out, int *done) {
    *out = co_await TransferServer::start(ctx, QStringLiteral("device-1"));
    // Each finished start bumps the shared counter, which the tests poll with waitUntil to know
    // when both coroutines are done.
    ++*done;
}

TEST_F(LifecycleTest, OverlappingStartsShareOneInstance) {
    ctx.port = freePort(); // both would bind this port if they did not take turns
    std::shared_ptr<TransferServer> a, b;
    int done = 0;
    // Both tasks are created before either finishes, so their starts run at the same time on the
    // event loop; only taking turns lets both end with one instance on ctx.port.
    auto first = startInto(ctx, &a, &done);
    auto second = startInto(ctx, &b, &done);
    waitUntil([&] { return done == 2; }, "both starts");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->port(), ctx.port);
    server = a;
}

QCoro::Task<void> restartInto(int *done) {
    co_await TransferServer::restart();
    ++*done;
}

// The restart is queued while the start is still running: once both end, the start has produced an
// instance, yet nothing is registered and nothing answers on the port.
TEST_F(LifecycleTest, StopDuringAStartStopsWhatThatStartMade) {
    ctx.port = freePort();
    std::shared_ptr<TransferServer> made;
    int done = 0;
    auto starting = startInto(ctx, &made, &done);
    auto stopping = restartInto(&done);
    waitUntil([&] { return done == 2; }, "the start and the stop");
    ASSERT_TRUE(made);
    EXPECT_EQ(TransferServer::instance(), nullptr);
    // The client is pointed at the port the start bound, since no instance is left to report one.
    client->setPort(ctx.port);
    EXPECT_EQ(client->get(QStringLiteral("/api/info")).status, 0); // nothing listens any more
}

TEST_F(LifecycleTest, RestartThenStartMakesANewInstanceWithTheSameIdentity) {
    const auto first = start();
    // The open session shows the restart drops session state: the new instance answers 404 for s1.
    openSession(R"({"sessionId":"s1"})");
    const QString fingerprint = first->fingerprint();
    testsupport::run(TransferServer::restart());
    EXPECT_EQ(TransferServer::instance(), nullptr);
    testsupport::run(TransferServer::restart()); // nothing running: nothing happens

    const auto second = start();
    // A new object after the restart, but the fingerprint is kept; info() is empty and the session
    // is gone.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->fingerprint(), fingerprint);
    EXPECT_FALSE(second->info().has_value());
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).status, 404);
}

TEST_F(LifecycleTest, ResetIdentityMakesANewFingerprint) {
    const QString fingerprint = start()->fingerprint();
    // Resetting the identity also stops the running instance, as instance() is null right after.
    testsupport::run(TransferServer::resetIdentity(ctx));
    EXPECT_EQ(TransferServer::instance(), nullptr);
    const auto next = start();
    EXPECT_NE(next->fingerprint(), fingerprint);
    // The fingerprint the client saw in the server's answer is the new one, not the old.
    EXPECT_EQ(client->get(QStringLiteral("/api/info")).peerFingerprint, next->fingerprint().toLatin1());
}

TEST_F(LifecycleTest, FailedStartLeavesThePortFreeForTheNextOne) {
    ctx.port = freePort();
    // A failing receiving-folder handler makes start throw ChannelError; a later start with a
    // succeeding handler binds the same port, which shows the failed start released it.
    channels.setHostHandler(QStringLiteral("quaylet/receiving-folder"),
                            [](const platform::MethodCall &, platform::ReplySink reply) {
                                reply(platform::ChannelReply::error(QStringLiteral("receiving_folder"),
                                                                    QStringLiteral("The folder is not reachable")));
                            });
    EXPECT_THROW(testsupport::run(TransferServer::start(ctx, QStringLiteral("device-1"))), platform::ChannelError);
    EXPECT_EQ(TransferServer::instance(), nullptr);

    channels.setHostHandler(QStringLiteral("quaylet/receiving-folder"),
                            [](const platform::MethodCall &, platform::ReplySink reply) {
                                reply(platform::ChannelReply::success());
                            });
    const auto running = start();
    EXPECT_EQ(running->port(), ctx.port);
}

TEST_F(LifecycleTest, PortInUseFailsTheStart) {
    // The holder keeps the port bound for the whole test, so the server's bind fails with
    // QuayletError and no instance is registered.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ctx.port = holder.serverPort();
    EXPECT_THROW(testsupport::run(TransferServer::start(ctx, QStringLiteral("device-1"))), platform::QuayletError);
    EXPECT_EQ(TransferServer::instance(), nullptr);
}

} // namespace
