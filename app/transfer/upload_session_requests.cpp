// Decoding of the JSON bodies of session openings and sync checks.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/json_object.h"
#include "app/transfer/received_files.h"
#include "platform/errors.h"
#include "platform/https_server.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <limits>

namespace quaylet::detail {

using nlohmann::ordered_json;

namespace {

QString keyName(const char *key) { return QStringLiteral("\"%1\"").arg(QString::fromUtf8(key)); }

[[noreturn]] void wrongType(const char *where, const char *key, const char *expected) {
    throw platform::FormatError(QStringLiteral("%1%2 must be %3")
                                    .arg(QString::fromUtf8(where), keyName(key), QString::fromUtf8(expected)));
}

std::optional<QString> optionalText(const ordered_json &object, const char *key, const char *where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) wrongType(where, key, "a text");
    return QString::fromStdString(it->get_ref<const std::string &>());
}

QString requiredText(const ordered_json &object, const char *key, const char *where) {
    auto value = optionalText(object, key, where);
    if (!value) wrongType(where, key, "a text");
    return *value;
}

// JSON numbers become whole numbers; a fraction is dropped (toward zero).
std::optional<qint64> optionalNumber(const ordered_json &object, const char *key, const char *where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) wrongType(where, key, "a number in range");
        return qint64(value);
    }
    if (it->is_number_float()) {
        const double value = std::trunc(it->get<double>());
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
            wrongType(where, key, "a number in range");
        return qint64(value);
    }
    wrongType(where, key, "a number");
}

qint64 requiredNumber(const ordered_json &object, const char *key, const char *where) {
    auto value = optionalNumber(object, key, where);
    if (!value) wrongType(where, key, "a number");
    return *value;
}

// "files" may be absent or null (no files); otherwise a list of objects.
const ordered_json &fileList(const ordered_json &body) {
    static const ordered_json empty = ordered_json::array();
    auto it = body.find("files");
    if (it == body.end() || it->is_null()) return empty;
    if (!it->is_array()) wrongType("", "files", "a list");
    for (const auto &entry : *it) {
        if (!entry.is_object()) throw platform::FormatError(QStringLiteral("Every entry of \"files\" must be an object"));
    }
    return *it;
}

constexpr const char *fileEntry = "A file's ";

} // namespace

ordered_json parseJsonObject(const QByteArray &body) { return strictJsonObject(body, QStringLiteral("The request body")); }

SessionRequest parseSessionRequest(const ordered_json &body) {
    SessionRequest request;
    request.sessionId = optionalText(body, "sessionId", "");
    const auto folderName = optionalText(body, "folderName", "");
    auto verify = body.find("verifyByMetadata");
    const bool verifyByMetadata = verify != body.end() && verify->is_boolean() && verify->get<bool>();

    const auto &entries = fileList(body);
    request.files.reserve(entries.size());
    for (const auto &entry : entries) {
        ReceivedFile file;
        file.fileName = safeFileName(requiredText(entry, "fileName", fileEntry));
        file.fileId = requiredText(entry, "fileId", fileEntry);
        file.sizeBytes = requiredNumber(entry, "sizeBytes", fileEntry);
        file.relativePath = safeRelativePath(optionalText(entry, "relativePath", fileEntry), folderName, file.fileName);
        file.sha256 = optionalText(entry, "sha256", fileEntry);
        file.modifiedMilliseconds = optionalNumber(entry, "modifiedMilliseconds", fileEntry);
        file.verifyByMetadata = verifyByMetadata;
        request.files.push_back(std::move(file));
    }
    return request;
}

SyncVerifyRequest parseSyncVerifyRequest(const ordered_json &body) {
    SyncVerifyRequest request;
    request.folderName = optionalText(body, "folderName", "");
    const auto &entries = fileList(body);
    request.files.reserve(entries.size());
    for (const auto &entry : entries) {
        SyncFileQuery file;
        file.fileId = requiredText(entry, "fileId", fileEntry);
        file.fileName = requiredText(entry, "fileName", fileEntry);
        file.sizeBytes = requiredNumber(entry, "sizeBytes", fileEntry);
        file.relativePath = optionalText(entry, "relativePath", fileEntry);
        file.modifiedMilliseconds = optionalNumber(entry, "modifiedMilliseconds", fileEntry);
        request.files.push_back(std::move(file));
    }
    return request;
}

namespace {

template <typename Request>
struct Decoded {
    Request request;
    QString error; // a format error's text; empty on success
};

// Runs on a worker: takes and gives values only, and never throws. The
// result is shared, not copied: a future hands out copies of its result, and
// copying a hundred thousand records would hold the event loop.
template <typename Request, typename Parse>
std::shared_ptr<Decoded<Request>> decodeOnWorker(const QByteArray &body, Parse parse) {
    auto decoded = std::make_shared<Decoded<Request>>();
    try {
        decoded->request = parse(parseJsonObject(body));
    } catch (const platform::FormatError &error) {
        decoded->error = error.message();
    } catch (const std::exception &) {
        decoded->error = QStringLiteral("The request body could not be read.");
    }
    return decoded;
}

SessionRequest parseAndPlaceSessionRequest(const ordered_json &body) {
    SessionRequest request = parseSessionRequest(body);
    QStringList paths;
    QList<std::optional<qint64>> times;
    paths.reserve(qsizetype(request.files.size()));
    times.reserve(qsizetype(request.files.size()));
    for (const ReceivedFile &file : request.files) {
        paths.append(file.relativePath);
        times.append(file.modifiedMilliseconds);
    }
    paths = receivedRelativePaths(paths, times);
    for (size_t i = 0; i < request.files.size(); ++i) request.files[i].relativePath = paths[qsizetype(i)];
    return request;
}

// Plain functions, not coroutines: GCC 12 destroys values moved into a lambda
// inside a co_await expression twice.
QFuture<std::shared_ptr<Decoded<SessionRequest>>> startDecodingSession(platform::HeldBody body) {
    return QtConcurrent::run([body = std::move(body)] {
        return decodeOnWorker<SessionRequest>(body.bytes(), parseAndPlaceSessionRequest);
    });
}

QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> startDecodingSyncVerify(platform::HeldBody body) {
    return QtConcurrent::run([body = std::move(body)] {
        return decodeOnWorker<SyncVerifyRequest>(body.bytes(), parseSyncVerifyRequest);
    });
}

} // namespace

QCoro::Task<SessionRequest> decodeSessionRequest(platform::HeldBody body) {
    QFuture<std::shared_ptr<Decoded<SessionRequest>>> running = startDecodingSession(std::move(body));
    const std::shared_ptr<Decoded<SessionRequest>> decoded = co_await running;
    if (!decoded->error.isEmpty()) throw platform::FormatError(decoded->error);
    co_return std::move(decoded->request);
}

QCoro::Task<SyncVerifyRequest> decodeSyncVerifyRequest(platform::HeldBody body) {
    QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> running = startDecodingSyncVerify(std::move(body));
    const std::shared_ptr<Decoded<SyncVerifyRequest>> decoded = co_await running;
    if (!decoded->error.isEmpty()) throw platform::FormatError(decoded->error);
    co_return std::move(decoded->request);
}

QString ReceivedFile::targetName() const { return relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1); }

QString ReceivedFile::partName() const { return partFilePath(targetName(), modifiedMilliseconds); }

QString ReceivedFile::partRelativePath() const {
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return relativePath.left(slash + 1) + partName();
}

void Session::add(std::shared_ptr<ReceivedFile> file) {
    // A later record of an id the session already has is never uploaded to:
    // uploads name the first.
    if (!byId.contains(file->fileId)) byId.insert(file->fileId, file);
    files.push_back(std::move(file));
}

} // namespace quaylet::detail
