#include "platform/https_server.h"

#include "platform/memory_account.h"
#include "platform/errors.h"
#include "platform/https_connection.h"
#include "platform/memory_release.h"

#include <QCoreApplication>

namespace platform {

namespace {

QString describeLimit(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0) return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0) return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

BodyTooLargeError bodyTooLarge(qint64 limit) {
    return BodyTooLargeError(QStringLiteral("The request body is larger than the limit of %1").arg(describeLimit(limit)));
}

// The largest length the request declares, if it declares one.
std::optional<qint64> declaredLength(const HttpExchange &exchange) {
    std::optional<qint64> longest;
    for (const QByteArray &declared : exchange.headerValues(QByteArrayLiteral("content-length"))) {
        bool ok = false;
        const qint64 length = declared.trimmed().toLongLong(&ok);
        if (ok) longest = std::max(longest.value_or(0), length);
    }
    return longest;
}

} // namespace

QList<QByteArray> HttpExchange::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) values.append(value);
    }
    return values;
}

qint64 HeldBody::size() const {
    qint64 bytes = 0;
    for (const QByteArray &piece : pieces_) bytes += piece.size();
    return bytes;
}

QByteArray HeldBody::bytes() const {
    if (pieces_.size() == 1) return pieces_.front();
    QByteArray all;
    all.reserve(size());
    for (const QByteArray &piece : pieces_) all.append(piece);
    return all;
}

bool HeldBody::hold(qint64 bytes) const { return !hold_ || hold_->hold(bytes); }

namespace detail {

namespace {

QCoro::Task<void> answerBusy(ServerExchange &exchange) {
    QList<QPair<QByteArray, QByteArray>> headers = jsonHeaders();
    headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
    co_await exchange.respond(503, std::move(headers),
                              jsonError("server_busy", QStringLiteral("The receiver is busy with other requests; "
                                                                      "try again shortly")));
}

ServerBusyError busy() {
    return ServerBusyError(QStringLiteral("No memory was left for the request body: answered 503"));
}

// Called on whichever thread made room; the connection lives on the server's.
std::function<void()> wakerOf(std::weak_ptr<HttpConnection> connection) {
    return [connection] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [connection] {
                if (auto alive = connection.lock()) alive->wake();
            },
            Qt::QueuedConnection);
    };
}

// Chunks arrive in a few KiB each. Kept one by one, a host trickling bytes
// would make each block's own overhead outweigh the bytes it is charged, and
// blocks below the allocator's mapping bound stay with the process when they
// are freed: so they are gathered into pieces that reach that bound, each with
// just the room it needs, and a reader that lets go of a piece gives it back
// to the system at once.
void gather(QList<QByteArray> &pieces, QByteArray chunk, qint64 before) {
    constexpr qint64 pieceBytes = mappedBlockBytes;
    if (!pieces.isEmpty()) {
        QByteArray &last = pieces.last();
        const qint64 joined = last.size() + chunk.size();
        if (joined <= pieceBytes) {
            // A small body grows by doubling; a long one takes whole pieces.
            if (last.capacity() < joined) last.reserve(before >= pieceBytes ? pieceBytes : std::min(pieceBytes, 2 * joined));
            last.append(chunk);
            return;
        }
    }
    pieces.append(std::move(chunk));
}

} // namespace

QCoro::Task<HeldBody> ServerExchange::readAll(qint64 limit) {
    // A declared length over the limit is refused before a byte of it is read;
    // under it, the body holds its room in the budget only as its bytes come,
    // so a client that declares much and sends slowly holds what it sent.
    const std::optional<qint64> declared = declaredLength(*this);
    if (declared && *declared > limit) throw bodyTooLarge(limit);
    auto hold = std::make_shared<MemoryHold>(account_, peer_, MemoryKind::body);
    hold->setOnTaken(wakerOf(connection_));
    hold->startArriving(clock_.microsecondsSinceEpoch(), declared.value_or(limit));
    QList<QByteArray> pieces;
    qint64 received = 0;
    bool closed = false;
    for (;;) {
        std::optional<QByteArray> chunk;
        try {
            chunk = co_await readBodyChunk(connection_, sequence_, hold);
        } catch (const ServerBusyError &) {
            closed = true; // to make room for another
        }
        if (closed || !chunk) break;
        const qint64 size = received + chunk->size();
        if (size > limit) throw bodyTooLarge(limit);
        if (!hold->arrived(size, clock_.microsecondsSinceEpoch())) {
            closed = true;
            break;
        }
        if (!chunk->isEmpty()) gather(pieces, std::move(*chunk), received);
        received = size;
    }
    if (!closed) closed = !hold->stopArriving(clock_.microsecondsSinceEpoch());
    if (closed) {
        pieces.clear();
        co_await answerBusy(*this);
        throw busy();
    }
    co_return HeldBody(std::move(pieces), std::move(hold));
}

} // namespace detail

} // namespace platform
