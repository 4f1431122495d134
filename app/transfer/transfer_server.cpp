// Lifecycle of the one receiving server of the process.
#include "app/transfer/transfer_server.h"

#include "app/transfer/received_files.h"
#include "app/transfer/tls_identity.h"
#include "app/transfer/transfer_server_answers.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "platform/https_server.h"

#include <QDir>
#include <QLoggingCategory>

namespace quaylet {

namespace {

Q_LOGGING_CATEGORY(receiving, "quaylet.receiving")

std::shared_ptr<TransferServer> &slot() {
    static std::shared_ptr<TransferServer> running;
    return running;
}

// Set while a start is under way; later starts and stops wait for it.
std::optional<platform::VoidCompleter> &startUnderWay() {
    static std::optional<platform::VoidCompleter> pending;
    return pending;
}

// Everything the hosts of the network make the receiver hold is charged to
// one account: a paired device's send of 100,000 files keeps within its share
// beside ten other hosts.
platform::HttpsServerLimits receiverLimits() {
    platform::HttpsServerLimits limits;
    limits.memoryAccountBytes = receiverMemoryBytes;
    return limits;
}

QCoro::Task<void> waitForStartUnderWay() {
    while (auto pending = startUnderWay()) co_await *pending;
}

} // namespace

TransferServer::TransferServer(TransferContext ctx, QString fingerprint, QString root,
                               std::unique_ptr<platform::HttpsServer> server)
    : ctx_(std::move(ctx)), fingerprint_(std::move(fingerprint)), root_(std::move(root)), server_(std::move(server)),
      sessions_(ctx_.clock, server_->memoryAccount()) {}

TransferServer::~TransferServer() {
    // The last reference may be dropped by a request handler that the
    // listener itself is still running, so the listener goes later, from the
    // event loop.
    if (auto *server = server_.release()) {
        QMetaObject::invokeMethod(
            server, [server] { server->close(); server->deleteLater(); }, Qt::QueuedConnection);
    }
}

quint16 TransferServer::port() const { return server_ ? server_->serverPort() : 0; }

std::shared_ptr<TransferServer> TransferServer::instance() { return slot(); }

TransferEvents &TransferServer::events() { return TransferEvents::instance(); }

int TransferServer::openConnections() const { return server_ ? server_->connectionCount() : 0; }

std::shared_ptr<platform::MemoryAccount> TransferServer::memoryAccount() const { return server_->memoryAccount(); }

QCoro::Task<std::shared_ptr<TransferServer>> TransferServer::start(TransferContext ctx, QString deviceId) {
    // A second bind while a first start holds the port would fail, so starts
    // take turns: a start made meanwhile answers the instance the first made
    // (or, when that failed, tries again itself).
    co_await waitForStartUnderWay();
    // A copy: QCoro's Task moves from an lvalue handed to co_return, which
    // would empty the slot.
    if (slot()) co_return std::shared_ptr<TransferServer>(slot());

    startUnderWay().emplace();
    platform::VoidCompleter mine = *startUnderWay();
    std::shared_ptr<TransferServer> made;
    std::exception_ptr failure;
    try {
        made = co_await startNow(std::move(ctx), std::move(deviceId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (made) slot() = made;
    startUnderWay().reset();
    mine.complete({});
    if (failure) std::rethrow_exception(failure);
    co_return made;
}

QCoro::Task<std::shared_ptr<TransferServer>> TransferServer::startNow(TransferContext ctx, QString deviceId) {
    const TlsIdentity identity = co_await loadTlsIdentity(ctx, deviceId);
    auto server =
        std::make_unique<platform::HttpsServer>(identity.certificatePem, identity.privateKeyPem, receiverLimits());

    // Requests can arrive while the received folder is being resolved; they
    // reach the instance once it exists (until then they hear "not ready").
    auto target = std::make_shared<std::weak_ptr<TransferServer>>();
    server->setHandler([target](std::shared_ptr<platform::HttpExchange> exchange) {
        return serve(target->lock(), std::move(exchange));
    });
    server->listen(ctx.listenAddress, ctx.port);

    QString root;
    std::exception_ptr failure;
    try {
        root = co_await receiptsRoot(ctx);
        co_await createFolderDurably(root, ctx.fileSync ? *ctx.fileSync : platform::diskFileSync());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The port must be free for the next start.
        server->close();
        std::rethrow_exception(failure);
    }

    std::shared_ptr<TransferServer> self(new TransferServer(ctx, identity.fingerprint, root, std::move(server)));
    *target = self;
    co_return self;
}

QCoro::Task<void> TransferServer::restart() {
    // Stopping while a start is under way would leave that start's instance
    // running after receiving was switched off.
    co_await waitForStartUnderWay();
    std::shared_ptr<TransferServer> running = std::move(slot());
    slot().reset();
    if (running) running->server_->close();
}

QCoro::Task<void> TransferServer::resetIdentity(TransferContext ctx) {
    co_await restart();
    co_await removeTlsIdentity(std::move(ctx));
}

QCoro::Task<void> TransferServer::serve(std::shared_ptr<TransferServer> self,
                                        std::shared_ptr<platform::HttpExchange> exchange) {
    if (!self) {
        co_await detail::respondJson(exchange, 503, detail::statusObject("not ready"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await self->route(exchange);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || exchange->responded()) co_return;
    const detail::FailureAnswer answer = detail::failureAnswerOf(failure);
    // No room for what a body holds decoded is no fault: the sender waits a
    // little and asks again. The full text of the rest, which may name local
    // paths, stays on this machine.
    if (answer.status != 503) {
        qCWarning(receiving, "%s %s failed: %s", exchange->method().constData(), exchange->path().constData(),
                  qUtf8Printable(platform::describeError(failure)));
    }
    try {
        co_await detail::respondJson(exchange, answer.status, detail::errorObject(answer.error, answer.message));
    } catch (...) {
        // The connection is gone; nobody is left to tell.
    }
}

platform::FileSync &TransferServer::fileSync() const {
    return ctx_.fileSync ? *ctx_.fileSync : platform::diskFileSync();
}

platform::FileHasher &TransferServer::hasher() const {
    return ctx_.hasher ? *ctx_.hasher : platform::workerFileHasher();
}

} // namespace quaylet
