// Receiving the bytes of one file into its part file, and completing it.
#include "app/transfer/transfer_server.h"

#include "app/transfer/received_files.h"
#include "app/transfer/received_files_tree.h"
#include "app/transfer/transfer_server_answers.h"
#include "platform/errors.h"
#include "platform/https_server.h"
#include "platform/receiver_pool.h"

#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quaylet {

namespace detail {

// The one request allowed to write a part file at a time.
struct PartFileWriter {
    FileDescriptor file;
    std::shared_ptr<ReceivedFile> record;
    // The worker this upload feeds, once its body flows.
    std::shared_ptr<platform::Sha256Worker> hashing;
    bool superseded = false;
};

} // namespace detail

using detail::respondJson;
using detail::uploadStatus;

namespace {

// The offset at which the body starts; absent or unreadable counts as 0.
qint64 bodyOffset(const platform::HttpExchange &exchange) {
    const QList<QByteArray> values = exchange.headerValues("x-file-offset");
    if (values.size() > 1) throw platform::FormatError(QStringLiteral("The header x-file-offset was given more than once"));
    if (values.isEmpty()) return 0;
    bool ok = false;
    const qint64 offset = values.first().trimmed().toLongLong(&ok);
    return ok ? offset : 0;
}

[[noreturn]] void lostToNewerUpload() {
    throw platform::NetworkError(QStringLiteral("The connection was lost: a newer upload of this file took over"));
}

qint64 lengthOf(const FileDescriptor &file, const QString &path) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw platform::FileSystemError(
            QStringLiteral("Cannot read the status of %1: %2").arg(path, platform::systemErrorText(errno)), path);
    }
    return qint64(status.st_size);
}

void writeAll(const FileDescriptor &file, const QByteArray &bytes, const QString &path) {
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t put = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            throw platform::FileSystemError(
                QStringLiteral("Could not write %1: %2").arg(path, platform::systemErrorText(errno)), path);
        }
        written += put;
    }
}

} // namespace

void TransferServer::reportProgress(const QString &sessionId, const detail::ReceivedFile &record, qint64 bytesReceived,
                                    bool completed, bool interrupted, const QString &target) {
    ReceivedTransfer event;
    event.id = sessionId + QLatin1Char(':') + record.fileId;
    event.fileName = record.fileName;
    event.senderName = QStringLiteral("Nearby device");
    event.bytesReceived = bytesReceived;
    event.totalBytes = record.sizeBytes;
    event.completed = completed;
    event.interrupted = interrupted;
    if (completed && !target.isEmpty()) {
        event.path = target;
        event.relativePath = record.relativePath.isEmpty() ? record.fileName : record.relativePath;
        event.modifiedMilliseconds = record.modifiedMilliseconds;
    }
    TransferEvents::instance().sendReceived(std::move(event));
}

std::shared_ptr<detail::PartFileWriter> TransferServer::supersedeWriter(const QString &partPath) {
    auto older = writers_.take(partPath);
    if (!older) return older;
    // Its bytes so far stay in the part file; the request itself ends, as a
    // lost connection, the next time it wakes up.
    older->superseded = true;
    older->file.reset();
    return older;
}

QCoro::Task<void> TransferServer::upload(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                         QString fileId) {
    const std::shared_ptr<detail::Session> session = sessions_.use(sessionId);
    const std::shared_ptr<detail::ReceivedFile> record = session ? session->find(fileId) : nullptr;
    if (!record) {
        co_return co_await respondJson(
            exchange, 404,
            detail::errorObject(QStringLiteral("not_found"), QStringLiteral("Session or file not found")));
    }
    if (!record->refusal.isEmpty()) throw detail::EntryRefusedError(record->refusal);

    platform::FileSync &sync = fileSync();
    ReceivedTree tree(root_);
    // However this request ends, folders it made that nothing went into
    // (it failed before its part file, or its bytes were thrown away) go.
    const auto madeFolders = qScopeGuard([&tree] { tree.removeMadeFoldersIfEmpty(); });
    const ReceivedEntry at = co_await tree.locateMaking(record->relativePath, sync);
    const QString partName = record->partName();
    const QString part = at.folderPath + QLatin1Char('/') + partName;
    // A link or a folder where the file is to land is never written through
    // nor replaced.
    if (const EntryStatus target = entryStatus(at); !target.isMissing() && !target.isFile())
        throw NotRegularFileError(at.path());
    const qint64 offset = bodyOffset(*exchange);

    // A sender that retries after a stall must not be locked out by its own
    // half-open request: the newer upload wins.
    const std::shared_ptr<detail::PartFileWriter> older = supersedeWriter(part);
    // Read as well as written: bytes written before may have to be hashed.
    FileDescriptor file = openRegularFile(at, partName, O_RDWR | O_APPEND);
    const qint64 have = file.isOpen() ? lengthOf(file, part) : 0;
    if (offset != have) {
        co_return co_await respondJson(
            exchange, 409,
            uploadStatus(sessionId, fileId, QStringLiteral("offset_mismatch"), have, record->sizeBytes,
                         QStringLiteral("Continue from %1").arg(have)));
    }
    if (!file.isOpen()) file = createNewFile(at, partName);

    auto writer = std::make_shared<detail::PartFileWriter>();
    writer->file = std::move(file);
    writer->record = record;
    writers_.insert(part, writer);
    // Whatever ends this request, the part file is closed (keeping what was
    // written) and the slot is given up unless a newer upload holds it.
    struct Release {
        TransferServer *server;
        QString part;
        std::shared_ptr<detail::PartFileWriter> writer;
        ~Release() {
            writer->file.reset();
            if (server->writers_.value(part) == writer) server->writers_.remove(part);
        }
    } release{this, part, writer};

    record->bytesReceived = have;
    BodyOutcome outcome = BodyOutcome::sizeMismatch;
    std::exception_ptr failure;
    try {
        if (record->sha256) co_await catchUpPartHash(writer, older, have, part);
        else record->partHash.reset();
        outcome = co_await receiveBody(exchange, writer, session, sessionId, at);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cut upload leaves the hash of what it wrote with the record, so the
    // next one goes on from there.
    if (failure) co_await settlePartHash(record, writer->hashing);
    // Whoever shows this file's progress learns that this request ended with
    // the file incomplete; a newer upload of it that took over carries on
    // under the same id and says so itself.
    if ((failure || outcome != BodyOutcome::completed) && !writer->superseded) {
        reportProgress(sessionId, *record, record->bytesReceived, false, true);
    }
    if (failure) std::rethrow_exception(failure);

    const qint64 length = record->bytesReceived;
    if (outcome == BodyOutcome::completed) {
        co_await respondJson(exchange, 200,
                             uploadStatus(sessionId, fileId, QStringLiteral("ok"), length, record->sizeBytes, QString()));
    } else if (outcome == BodyOutcome::hashMismatch) {
        co_await respondJson(exchange, 409,
                             uploadStatus(sessionId, fileId, QStringLiteral("hash_mismatch"), 0, record->sizeBytes,
                                          QStringLiteral("File verification failed")));
    } else {
        co_await respondJson(exchange, 409,
                             uploadStatus(sessionId, fileId, QStringLiteral("error"), length, record->sizeBytes,
                                          QStringLiteral("Size mismatch")));
    }
}

QCoro::Task<void> TransferServer::catchUpPartHash(std::shared_ptr<detail::PartFileWriter> writer,
                                                  std::shared_ptr<detail::PartFileWriter> older, qint64 have,
                                                  QString partPath) {
    const std::shared_ptr<detail::ReceivedFile> record = writer->record;
    auto covers = [have](const std::optional<platform::Sha256Stream> &hash) { return hash && hash->length() == have; };
    // An upload that stopped, or stalled and was taken over, may not have
    // hashed all it wrote yet.
    co_await settlePartHash(record, record->partHashing);
    if (older && older->record != record) co_await settlePartHash(older->record, older->record->partHashing);
    if (writer->superseded) lostToNewerUpload();
    if (covers(record->partHash)) co_return;
    // The upload this one took over from may have been working on the record
    // of the same session opened earlier.
    if (older && older->record != record && covers(older->record->partHash)) {
        record->partHash = older->record->partHash;
        co_return;
    }
    record->partHash.reset();
    if (have == 0) {
        record->partHash.emplace();
        co_return;
    }
    // Bytes written before (by another connection, or before a restart) are
    // read once here; from then on the state goes with the record.
    platform::Sha256Stream hashed = co_await hasher().hashPrefix(writer->file.get(), have, partPath);
    if (writer->superseded) lostToNewerUpload();
    record->partHash = std::move(hashed);
}

QCoro::Task<void> TransferServer::settlePartHash(std::shared_ptr<detail::ReceivedFile> record,
                                                std::shared_ptr<platform::Sha256Worker> hashing) {
    if (!hashing || record->partHashing != hashing) co_return;
    platform::Sha256Stream hashed = co_await hashing->finish();
    // Unless an upload that took over meanwhile feeds a worker of its own.
    if (record->partHashing != hashing) co_return;
    record->partHashing.reset();
    record->partHash = std::move(hashed);
}

QCoro::Task<TransferServer::BodyOutcome> TransferServer::receiveBody(std::shared_ptr<platform::HttpExchange> exchange,
                                                                   std::shared_ptr<detail::PartFileWriter> writer,
                                                                   std::shared_ptr<detail::Session> session,
                                                                   QString sessionId, ReceivedEntry at) {
    const std::shared_ptr<detail::ReceivedFile> record = writer->record;
    const QString partName = record->partName();
    const QString part = at.folderPath + QLatin1Char('/') + partName;
    if (record->partHash) {
        record->partHashing = std::make_shared<platform::Sha256Worker>(std::move(*record->partHash),
                                                                      platform::receiverPool());
        record->partHash.reset();
    }
    const std::shared_ptr<platform::Sha256Worker> hashing = record->partHashing;
    writer->hashing = hashing;
    while (true) {
        std::optional<QByteArray> chunk = co_await exchange->readChunk();
        if (writer->superseded) lostToNewerUpload();
        if (!chunk) break;
        if (chunk->isEmpty()) continue;
        writeAll(writer->file, *chunk, part);
        record->bytesReceived += chunk->size();
        reportProgress(sessionId, *record, record->bytesReceived, false);
        // Only bytes that reached the file go into its hash, so the state
        // always matches what the part file holds.
        if (hashing) co_await hashing->feed(*chunk);
    }
    const qint64 length = lengthOf(writer->file, part);
    // What is moved into place must be the file written here, whatever its
    // name holds by then: it stays open for that check (a newer upload closes
    // only the writer's descriptor).
    FileDescriptor written(::fcntl(writer->file.get(), F_DUPFD_CLOEXEC, 0));
    if (!written.isOpen()) {
        throw platform::FileSystemError(
            QStringLiteral("Cannot keep %1 open: %2").arg(part, platform::systemErrorText(errno)), part);
    }
    if (!writer->file.close()) {
        if (record->partHashing == hashing) record->partHashing.reset();
        throw platform::FileSystemError(
            QStringLiteral("Could not write %1: %2").arg(part, platform::systemErrorText(errno)), part);
    }

    co_await settlePartHash(record, hashing);
    if (writer->superseded) lostToNewerUpload();
    record->bytesReceived = length;
    session->setCompleted(*record, false);
    if (record->partHash && record->partHash->length() != length) record->partHash.reset();
    if (length != record->sizeBytes) co_return BodyOutcome::sizeMismatch;
    if (record->sha256) {
        if (!record->partHash) {
            // Only when the part file changed under this request.
            record->partHash = co_await hasher().hashPrefix(written.get(), length, part);
            if (writer->superseded) lostToNewerUpload();
        }
        if (record->partHash->hexDigest() != *record->sha256) {
            // Received from its start again next time.
            removeFile(at, partName);
            record->partHash.reset();
            record->bytesReceived = 0;
            co_return BodyOutcome::hashMismatch;
        }
    }
    if (writer->superseded) lostToNewerUpload();
    co_await placeReceivedFile(session, writer, at, &written);
    session->setCompleted(*record, true);
    record->partHash.reset();
    reportProgress(sessionId, *record, length, true, false, targetFilePath(root_, record->relativePath, record->fileName));
    co_return BodyOutcome::completed;
}

QCoro::Task<void> TransferServer::placeReceivedFile(std::shared_ptr<detail::Session> session,
                                                    std::shared_ptr<detail::PartFileWriter> writer, ReceivedEntry at,
                                                    const FileDescriptor *part) {
    const std::shared_ptr<detail::ReceivedFile> record = writer->record;
    platform::FileSync &sync = fileSync();
    // A newer upload of the file holds the part file open: it must not end up
    // appending to the completed file.
    auto stillWriting = [writer] {
        if (writer->superseded) lostToNewerUpload();
    };
    if (co_await detail::placeCompletedFile(*record, at, part, &sync, stillWriting)) co_return;
    // Another file took this one's name after the session chose it.
    if (co_await detail::holdsFile(*record, at, record->targetName(), &hasher())) {
        stillWriting();
        removeFile(at, record->partName());
        co_await sync.syncFolder(at.folderPath);
        co_return;
    }
    const detail::PathSet taken = session->pathsBeside(*record);
    const detail::ReceivedFile asChosen = *record;
    for (int number = 2; number <= detail::lastNumberedName; ++number) {
        const QString candidate = detail::numberedRelativePath(asChosen, number);
        if (taken.contains(candidate)) continue;
        const QString name = candidate.mid(candidate.lastIndexOf(QLatin1Char('/')) + 1);
        if (!entryStatus(at.folderFd(), name, at.folderPath).isMissing()) {
            // A numbered copy that is this file already is where it lies.
            if (!co_await detail::holdsFile(asChosen, at, name, &hasher())) continue;
            stillWriting();
            removeFile(at, asChosen.partName());
        } else {
            stillWriting();
            if (!renameIfFree(at, asChosen.partName(), name, *part)) continue;
        }
        co_await sync.syncFolder(at.folderPath);
        record->relativePath = candidate;
        co_return;
    }
    throw detail::EntryRefusedError(detail::everyNameTaken(asChosen));
}

} // namespace quaylet
