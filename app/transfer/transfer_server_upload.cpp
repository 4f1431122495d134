// Receiving the bytes of one file into its part file, and completing it.
#include "app/transfer/transfer_server.h"

#include "app/transfer/received_files.h"
#include "app/transfer/transfer_server_answers.h"
#include "platform/errors.h"
#include "platform/https_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quaylet {

namespace detail {

// The one request allowed to write a part file at a time.
struct PartFileWriter {
    QFile file;
    bool superseded = false;
};

} // namespace detail

using detail::respondJson;
using detail::uploadStatus;

namespace {

qint64 partLength(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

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

void moveOver(const QString &from, const QString &to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        throw platform::FileSystemError(
            QStringLiteral("Could not move %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(error))), to);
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

void TransferServer::supersedeWriter(const QString &partPath) {
    const auto older = writers_.take(partPath);
    if (!older) return;
    // Its bytes so far are flushed and stay in the part file; the request
    // itself ends, as a lost connection, the next time it wakes up.
    older->superseded = true;
    older->file.close();
}

QCoro::Task<void> TransferServer::upload(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                         QString fileId) {
    std::shared_ptr<detail::ReceivedFile> record;
    if (const auto session = sessions_.value(sessionId)) {
        for (const auto &file : session->files) {
            if (file->fileId == fileId) {
                record = file;
                break;
            }
        }
    }
    if (!record) {
        co_return co_await respondJson(
            exchange, 404,
            detail::errorObject(QStringLiteral("not_found"), QStringLiteral("Session or file not found")));
    }

    const QString target = targetFile(*record);
    const QString part = partFile(*record);
    const QString folder = QFileInfo(part).absolutePath();
    platform::FileSync &sync = fileSync();
    co_await createFolderDurably(folder, sync);
    const qint64 offset = bodyOffset(*exchange);

    // A sender that retries after a stall must not be locked out by its own
    // half-open request: the newer upload wins.
    supersedeWriter(part);
    const qint64 have = partLength(part);
    if (offset != have) {
        co_return co_await respondJson(
            exchange, 409,
            uploadStatus(sessionId, fileId, QStringLiteral("offset_mismatch"), have, record->sizeBytes,
                         QStringLiteral("Continue from %1").arg(have)));
    }

    auto writer = std::make_shared<detail::PartFileWriter>();
    writer->file.setFileName(part);
    if (!writer->file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw platform::FileSystemError(QStringLiteral("Could not open %1: %2").arg(part, writer->file.errorString()), part);
    writers_.insert(part, writer);
    // Whatever ends this request, the part file is closed (keeping what was
    // written) and the slot is given up unless a newer upload holds it.
    struct Release {
        TransferServer *server;
        QString part;
        std::shared_ptr<detail::PartFileWriter> writer;
        ~Release() {
            writer->file.close();
            if (server->writers_.value(part) == writer) server->writers_.remove(part);
        }
    } release{this, part, writer};

    record->bytesReceived = have;
    BodyOutcome outcome = BodyOutcome::sizeMismatch;
    std::exception_ptr failure;
    try {
        outcome = co_await receiveBody(exchange, writer, record, sessionId, part, target, &sync);
    } catch (...) {
        failure = std::current_exception();
    }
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

QCoro::Task<TransferServer::BodyOutcome> TransferServer::receiveBody(
    std::shared_ptr<platform::HttpExchange> exchange, std::shared_ptr<detail::PartFileWriter> writer,
    std::shared_ptr<detail::ReceivedFile> record, QString sessionId, QString part, QString target,
    platform::FileSync *sync) {
    while (true) {
        std::optional<QByteArray> chunk = co_await exchange->readChunk();
        if (writer->superseded) lostToNewerUpload();
        if (!chunk) break;
        if (chunk->isEmpty()) continue;
        if (writer->file.write(*chunk) != chunk->size())
            throw platform::FileSystemError(QStringLiteral("Could not write %1: %2").arg(part, writer->file.errorString()), part);
        record->bytesReceived += chunk->size();
        reportProgress(sessionId, *record, record->bytesReceived, false);
    }
    writer->file.close();
    if (writer->file.error() != QFileDevice::NoError)
        throw platform::FileSystemError(QStringLiteral("Could not write %1: %2").arg(part, writer->file.errorString()), part);

    const qint64 length = partLength(part);
    record->bytesReceived = length;
    record->completed = false;
    if (length != record->sizeBytes) co_return BodyOutcome::sizeMismatch;
    if (record->sha256) {
        const QString digest = co_await transferFileSha256(part);
        if (writer->superseded) lostToNewerUpload();
        if (digest != *record->sha256) {
            // Received from its start again next time.
            QFile stale(part);
            if (!stale.remove())
                throw platform::FileSystemError(QStringLiteral("Could not delete %1: %2").arg(part, stale.errorString()),
                                                part);
            record->bytesReceived = 0;
            co_return BodyOutcome::hashMismatch;
        }
    }
    if (record->modifiedMilliseconds) setFileModifiedMilliseconds(part, *record->modifiedMilliseconds);
    // "ok" is a promise that the file survives a power cut: its bytes and
    // time reach the disk before its name says it is complete, and the
    // folder holding the new name before the answer goes out.
    co_await sync->syncFile(part);
    if (writer->superseded) lostToNewerUpload();
    moveOver(part, target);
    co_await sync->syncFolder(QFileInfo(target).absolutePath());
    record->completed = true;
    reportProgress(sessionId, *record, length, true, false, target);
    co_return BodyOutcome::completed;
}

} // namespace quaylet
