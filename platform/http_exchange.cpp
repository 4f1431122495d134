#include "platform/https_server.h"

#include "platform/errors.h"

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

} // namespace

QList<QByteArray> HttpExchange::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) values.append(value);
    }
    return values;
}

QCoro::Task<QByteArray> HttpExchange::readAll(qint64 limit) {
    // A declared length over the limit is refused before a byte of it is read.
    for (const QByteArray &declared : headerValues(QByteArrayLiteral("content-length"))) {
        bool ok = false;
        const qint64 length = declared.trimmed().toLongLong(&ok);
        if (ok && length > limit) throw bodyTooLarge(limit);
    }
    QByteArray all;
    while (auto chunk = co_await readChunk()) {
        if (all.size() + chunk->size() > limit) throw bodyTooLarge(limit);
        if (all.isEmpty()) {
            all = std::move(*chunk);
        } else {
            all.append(*chunk);
        }
    }
    co_return all;
}

} // namespace platform
