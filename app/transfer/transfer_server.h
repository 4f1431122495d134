#pragma once

#include "app/transfer/transfer_context.h"
#include "app/transfer/transfer_events.h"
#include "app/transfer/upload_session_table.h"
#include "app/transfer/upload_sessions.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace platform {
class HttpsServer;
class HttpExchange;
class FileSync;
class FileHasher;
class MemoryAccount;
} // namespace platform

namespace quaylet {

namespace detail {
struct PartFileWriter;
}

// The receiver's memory account: all that hosts make it hold, shared among
// the hosts present (see platform/memory_account.h).
inline constexpr qint64 receiverMemoryBytes = 512LL * 1024 * 1024;

// The receiving side: one HTTPS listener presenting this device's certificate
// and serving the transfer API. At most one instance runs per process; only
// start() makes one, and it lives until restart() or resetIdentity() stops it.
class TransferServer {
public:
    ~TransferServer();
    TransferServer(const TransferServer &) = delete;
    TransferServer &operator=(const TransferServer &) = delete;

    // Answers the running instance, or loads the TLS identity, binds
    // ctx.listenAddress:ctx.port, resolves and creates the received folder and
    // starts serving. A start made while another is under way waits for it and
    // answers the same instance. deviceId only names a newly made certificate.
    static QCoro::Task<std::shared_ptr<TransferServer>> start(TransferContext ctx, QString deviceId);
    // Stops the running instance, if any, cutting every connection (uploads
    // included); part files stay for the next session. Starts nothing.
    static QCoro::Task<void> restart();
    // Stops the instance and forgets the stored key and certificate, so the
    // next start makes a new identity.
    static QCoro::Task<void> resetIdentity(TransferContext ctx);
    static std::shared_ptr<TransferServer> instance();

    // The process-wide event streams, one object with the two signals
    // `received` and `peers` (see TransferEvents).
    static TransferEvents &events();

    const QString &fingerprint() const { return fingerprint_; }
    // This device's identity as GET /api/info serves it; until it is set the
    // route answers 503.
    void setInfo(nlohmann::ordered_json info) { info_ = std::move(info); }
    const std::optional<nlohmann::ordered_json> &info() const { return info_; }
    const QString &root() const { return root_; }
    // The port actually bound (differs from ctx.port only when that was 0).
    quint16 port() const;
    // Uploads whose bytes are being written right now.
    int runningUploads() const { return int(writers_.size()); }
    // HTTPS connections open right now, idle keep-alive ones included: a peer
    // between two requests of one batch still counts.
    int openConnections() const;
    // What hosts make it hold right now, each charged to its host.
    std::shared_ptr<platform::MemoryAccount> memoryAccount() const;

private:
    TransferServer(TransferContext ctx, QString fingerprint, QString root, std::unique_ptr<platform::HttpsServer> server);

    static QCoro::Task<std::shared_ptr<TransferServer>> startNow(TransferContext ctx, QString deviceId);
    static QCoro::Task<void> serve(std::shared_ptr<TransferServer> self, std::shared_ptr<platform::HttpExchange> exchange);

    QCoro::Task<void> route(std::shared_ptr<platform::HttpExchange> exchange);
    QCoro::Task<void> answerInfo(std::shared_ptr<platform::HttpExchange> exchange);
    QCoro::Task<void> answerPair(std::shared_ptr<platform::HttpExchange> exchange);
    QCoro::Task<void> answerSyncVerify(std::shared_ptr<platform::HttpExchange> exchange);
    QCoro::Task<void> openSession(std::shared_ptr<platform::HttpExchange> exchange);
    QCoro::Task<void> upload(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId, QString fileId);
    enum class BodyOutcome { completed, sizeMismatch, hashMismatch };
    // Appends the body to the part file and completes the file when it is whole.
    QCoro::Task<BodyOutcome> receiveBody(std::shared_ptr<platform::HttpExchange> exchange,
                                         std::shared_ptr<detail::PartFileWriter> writer,
                                         std::shared_ptr<detail::Session> session, QString sessionId, ReceivedEntry at);
    // Makes the writer's part-file hash cover what the part file holds,
    // hashing the bytes written before only when no state of them is kept.
    QCoro::Task<void> catchUpPartHash(std::shared_ptr<detail::PartFileWriter> writer,
                                      std::shared_ptr<detail::PartFileWriter> older, qint64 have, QString partPath);
    // Moves the state of `hashing` back into the record's partHash once every
    // byte fed is in it, if that worker is still the record's: an upload that
    // was taken over leaves the worker of the one that took over alone.
    static QCoro::Task<void> settlePartHash(std::shared_ptr<detail::ReceivedFile> record,
                                            std::shared_ptr<platform::Sha256Worker> hashing);
    // Puts a whole, checked part file (`part`, as this request wrote it) at
    // its target; when a file with a hash finds its name taken since the
    // session chose it, under the next free numbered name instead (or nowhere,
    // when that is this file already).
    QCoro::Task<void> placeReceivedFile(std::shared_ptr<detail::Session> session,
                                        std::shared_ptr<detail::PartFileWriter> writer, ReceivedEntry at,
                                        const FileDescriptor *part);
    // The session's files as opened: their targets chosen and what each
    // already has on disk found, in steps that let other requests be served.
    QCoro::Task<std::shared_ptr<detail::Session>> restoreSession(QString sessionId, detail::SessionRequest request);
    QCoro::Task<void> flushFolders(QSet<QString> folders);
    QCoro::Task<void> answerStatus(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId);
    QCoro::Task<void> cancelSession(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId);

    // One ReceivedTransfer on the `received` stream for a file of a session;
    // a completed one names the target it now lies at.
    static void reportProgress(const QString &sessionId, const detail::ReceivedFile &record, qint64 bytesReceived,
                               bool completed, bool interrupted = false, const QString &target = {});

    platform::FileSync &fileSync() const;
    platform::FileHasher &hasher() const;
    // Ends an upload of the same part file that is still running, so only one
    // request ever writes a part file; answers it, when there was one.
    std::shared_ptr<detail::PartFileWriter> supersedeWriter(const QString &partPath);

    TransferContext ctx_;
    QString fingerprint_;
    std::optional<nlohmann::ordered_json> info_;
    QString root_;
    std::unique_ptr<platform::HttpsServer> server_;
    detail::SessionTable sessions_;
    QHash<QString, std::shared_ptr<detail::PartFileWriter>> writers_;
};

} // namespace quaylet
