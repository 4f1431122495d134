// Decoding of the JSON bodies of session openings and sync checks.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/json_object.h"
#include "app/transfer/received_files.h"
#include "platform/errors.h"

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

QString timeSessionId(qint64 microsecondsSinceEpoch) {
    return QString::number(microsecondsSinceEpoch, 36);
}

} // namespace quaylet::detail
