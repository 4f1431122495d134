// Decoding of the JSON bodies of session openings and sync checks.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/file_list_reader.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_files_walk.h"
#include "platform/errors.h"
#include "platform/https_server.h"
#include "platform/receiver_pool.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quaylet::detail {

namespace {

constexpr const char *fileEntry = "A file's ";

// What a text holds on the heap: its characters' room and the header before them.
qint64 textBytes(const QString &text) {
    return text.capacity() > 0 ? 2 * qint64(text.capacity()) + 32 : 0;
}

qint64 queryBytes(const SyncFileQuery &file) {
    return qint64(sizeof(SyncFileQuery)) + textBytes(file.fileId) + textBytes(file.fileName) +
           (file.relativePath ? textBytes(*file.relativePath) : 0);
}

// Keeps what decoding builds within the room the body's share may grow to.
// Asking takes a lock, so it is asked once per step of growth, and at the end.
class DecodingCharge {
public:
    DecodingCharge(qint64 bodyBytes, const DecodingRoom &room) : bodyBytes_(bodyBytes), room_(room) {}

    void setTextRoom(qint64 bytes) {
        textRoom_ = bytes;
        ask(false);
    }
    void add(qint64 bytes) {
        built_ += bytes;
        ask(false);
    }
    void setListRoom(qint64 bytes) {
        listRoom_ = bytes;
        ask(false);
    }
    void settle() { ask(true); }

private:
    static constexpr qint64 step = 256 * 1024;

    void ask(bool now) {
        const qint64 total = bodyBytes_ + textRoom_ + built_ + listRoom_;
        if (!room_ || total <= asked_ || (!now && total < asked_ + step)) return;
        if (!room_(total)) {
            throw platform::ServerBusyError(
                QStringLiteral("No memory was left for decoding the request body: answered 503"));
        }
        asked_ = total;
    }

    const qint64 bodyBytes_;
    const DecodingRoom &room_;
    qint64 textRoom_ = 0;
    qint64 built_ = 0;
    qint64 listRoom_ = 0;
    qint64 asked_ = 0;
};

constexpr std::string_view sessionBodyKeys[] = {"sessionId", "folderName", "verifyByMetadata"};
enum SessionBodyKey { sessionIdKey, sessionFolderKey, verifyByMetadataKey };
constexpr std::string_view sessionEntryKeys[] = {"fileName", "fileId", "sizeBytes", "relativePath", "sha256",
                                                 "modifiedMilliseconds"};
enum SessionEntryKey { fileNameKey, fileIdKey, sizeKey, relativePathKey, sha256Key, modifiedKey };

// What a sender's folder adds before the path of each of its files.
QString folderPrefix(const std::optional<QString> &folderName) {
    return safeRelativePath(QStringLiteral("x"), folderName, std::nullopt).chopped(1);
}

// The records of a session request as its entries are read, each with its
// safe relative path made at once under the "folderName" read before "files"
// (where senders put it); a body that names it only later has the folder of
// every path put right once it is read whole.
class SessionFiles : public FileListSink {
public:
    SessionFiles(const JsonFields &body, DecodingCharge &charge, qsizetype maxFiles)
        : body_(body), charge_(charge), maxFiles_(maxFiles) {}

    std::vector<std::shared_ptr<ReceivedFile>> files;

    void listStarts() override {
        files.clear();
        const JsonField &folder = body_.at(sessionFolderKey);
        folderName_ = folder.kind == JsonField::Kind::text ? std::optional<QString>(folder.text) : std::nullopt;
    }
    void entryRead(JsonFields &entry) override {
        if (qsizetype(files.size()) >= maxFiles_) {
            throw platform::BodyTooLargeError(QStringLiteral("A session may hold at most %1 files.").arg(maxFiles_));
        }
        auto file = std::make_shared<ReceivedFile>();
        file->fileName = safeFileName(entry.requiredText(fileNameKey));
        file->fileId = entry.requiredText(fileIdKey);
        file->sizeBytes = entry.requiredNumber(sizeKey);
        file->relativePath = safeRelativePath(entry.optionalText(relativePathKey), folderName_, file->fileName);
        file->sha256 = entry.optionalText(sha256Key);
        file->modifiedMilliseconds = entry.optionalNumber(modifiedKey);
        charge_.add(file->heldBytes());
        files.push_back(std::move(file));
        charge_.setListRoom(qint64(files.capacity() * sizeof(files[0])));
    }
    void textRoom(qint64 bytes) override { charge_.setTextRoom(bytes); }

    // Puts every path under `folderName` instead of the folder it was made under.
    void moveUnder(const std::optional<QString> &folderName) {
        const QString made = folderPrefix(folderName_);
        const QString wanted = folderPrefix(folderName);
        if (made == wanted) return;
        for (const auto &file : files) file->relativePath = wanted + file->relativePath.mid(made.size());
    }

private:
    const JsonFields &body_;
    DecodingCharge &charge_;
    const qsizetype maxFiles_;
    std::optional<QString> folderName_; // the folder the paths were made under
};

constexpr std::string_view verifyBodyKeys[] = {"folderName"};
constexpr std::string_view verifyEntryKeys[] = {"fileId", "fileName", "sizeBytes", "relativePath",
                                                "modifiedMilliseconds"};
enum VerifyEntryKey { queryIdKey, queryNameKey, querySizeKey, queryPathKey, queryModifiedKey };

class VerifyFiles : public FileListSink {
public:
    explicit VerifyFiles(DecodingCharge &charge) : charge_(charge) {}

    std::vector<SyncFileQuery> files;

    void listStarts() override { files.clear(); }
    void entryRead(JsonFields &entry) override {
        SyncFileQuery file;
        file.fileId = entry.requiredText(queryIdKey);
        file.fileName = entry.requiredText(queryNameKey);
        file.sizeBytes = entry.requiredNumber(querySizeKey);
        file.relativePath = entry.optionalText(queryPathKey);
        file.modifiedMilliseconds = entry.optionalNumber(queryModifiedKey);
        charge_.add(queryBytes(file) - qint64(sizeof(SyncFileQuery)));
        files.push_back(std::move(file));
        charge_.setListRoom(qint64(files.capacity() * sizeof(SyncFileQuery)));
    }
    void textRoom(qint64 bytes) override { charge_.setTextRoom(bytes); }

private:
    DecodingCharge &charge_;
};

// Where each file is received: its safe path, fitted and made distinct among
// the session's files. A record keeps the text it has when the placement
// leaves it as it was, so the copies the placement made all go with its
// lists and sets, which count beside the records while they exist.
void placeSessionFiles(std::vector<std::shared_ptr<ReceivedFile>> &files, DecodingCharge &charge) {
    QStringList paths;
    QList<std::optional<qint64>> times;
    paths.reserve(qsizetype(files.size()));
    times.reserve(qsizetype(files.size()));
    qint64 placing = 0;
    for (const auto &file : files) {
        paths.append(file->relativePath);
        times.append(file->modifiedMilliseconds);
        // A fitted copy of each path, and its places in the lists and sets.
        placing += textBytes(file->relativePath) + 200;
    }
    charge.add(placing);
    charge.settle();
    paths = receivedRelativePaths(paths, times);
    for (size_t i = 0; i < files.size(); ++i) {
        if (paths[qsizetype(i)] != files[i]->relativePath) files[i]->relativePath = paths[qsizetype(i)];
    }
}

} // namespace

SessionRequest readSessionRequest(const QByteArray &body, const DecodingRoom &room, qsizetype maxFiles) {
    DecodingCharge charge(body.size(), room);
    JsonFields fields(sessionBodyKeys, "");
    JsonFields entry(sessionEntryKeys, fileEntry);
    SessionFiles files(fields, charge, maxFiles);
    readFileList(body, fields, entry, files);

    SessionRequest request;
    request.sessionId = fields.optionalText(sessionIdKey);
    files.moveUnder(fields.optionalText(sessionFolderKey));
    // Only the JSON value true asks for it.
    const bool verifyByMetadata = fields.isTrue(verifyByMetadataKey);
    for (const auto &file : files.files) file->verifyByMetadata = verifyByMetadata;
    placeSessionFiles(files.files, charge);
    // Refused as a whole when its send starts: no folder is made for a file
    // that the listing would never show.
    for (const auto &file : files.files) {
        const QString refusal = depthRefusal(file->relativePath, file->fileName);
        if (!refusal.isEmpty()) throw EntryRefusedError(refusal);
    }
    request.files = std::move(files.files);
    return request;
}

SyncVerifyRequest readSyncVerifyRequest(const QByteArray &body, const DecodingRoom &room) {
    DecodingCharge charge(body.size(), room);
    JsonFields fields(verifyBodyKeys, "");
    JsonFields entry(verifyEntryKeys, fileEntry);
    VerifyFiles files(charge);
    readFileList(body, fields, entry, files);
    charge.settle();

    SyncVerifyRequest request;
    request.folderName = fields.optionalText(0);
    request.files = std::move(files.files);
    return request;
}

namespace {

template <typename Request>
struct Decoded {
    Request request;
    std::exception_ptr failure;
};

// Runs on a worker: takes and gives values only, and never throws. The
// result is shared, not copied: a future hands out copies of its result, and
// copying a hundred thousand records would hold the event loop.
template <typename Request, typename Read>
std::shared_ptr<Decoded<Request>> decodeOnWorker(const platform::HeldBody &body, Read read) {
    auto decoded = std::make_shared<Decoded<Request>>();
    const DecodingRoom room = [&body](qint64 bytes) { return body.holdAtLeast(bytes); };
    try {
        decoded->request = read(body.bytes(), room);
    } catch (const platform::QuayletError &) {
        decoded->failure = std::current_exception();
    } catch (const std::exception &) {
        decoded->failure = std::make_exception_ptr(
            platform::FormatError(QStringLiteral("The request body could not be read.")));
    }
    return decoded;
}

// Plain functions, not coroutines: GCC 12 destroys values moved into a lambda
// inside a co_await expression twice.
QFuture<std::shared_ptr<Decoded<SessionRequest>>> startDecodingSession(platform::HeldBody body) {
    return QtConcurrent::run(&platform::receiverPool(), [body = std::move(body)] {
        return decodeOnWorker<SessionRequest>(
            body, [](const QByteArray &bytes, const DecodingRoom &room) { return readSessionRequest(bytes, room); });
    });
}

QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> startDecodingSyncVerify(platform::HeldBody body) {
    return QtConcurrent::run(&platform::receiverPool(), [body = std::move(body)] {
        return decodeOnWorker<SyncVerifyRequest>(body, readSyncVerifyRequest);
    });
}

} // namespace

QCoro::Task<SessionRequest> decodeSessionRequest(platform::HeldBody body) {
    QFuture<std::shared_ptr<Decoded<SessionRequest>>> running = startDecodingSession(std::move(body));
    const std::shared_ptr<Decoded<SessionRequest>> decoded = co_await running;
    if (decoded->failure) std::rethrow_exception(decoded->failure);
    co_return std::move(decoded->request);
}

QCoro::Task<SyncVerifyRequest> decodeSyncVerifyRequest(platform::HeldBody body) {
    QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> running = startDecodingSyncVerify(std::move(body));
    const std::shared_ptr<Decoded<SyncVerifyRequest>> decoded = co_await running;
    if (decoded->failure) std::rethrow_exception(decoded->failure);
    co_return std::move(decoded->request);
}

namespace {

int hexDigitValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    return -1;
}

// The bytes that a lower-case hexadecimal SHA-256 names; none for any other text.
std::optional<std::array<unsigned char, 32>> digestNamedBy(const QString &text) {
    std::array<unsigned char, 32> digest{};
    if (text.size() != qsizetype(2 * digest.size())) return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = hexDigitValue(text[qsizetype(2 * i)]);
        const int low = hexDigitValue(text[qsizetype(2 * i + 1)]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return digest;
}

} // namespace

ExpectedSha256::ExpectedSha256(const QString &text) {
    if (const auto digest = digestNamedBy(text)) {
        digest_ = *digest;
        isDigest_ = true;
    }
}

bool ExpectedSha256::operator==(const QString &text) const {
    if (!isDigest_) return false;
    const auto digest = digestNamedBy(text);
    return digest && *digest == digest_;
}

qint64 ReceivedFile::heldBytes() const {
    // The block of its shared pointer, its place in the session's list, its
    // node in the index.
    const bool offeredShared = offeredPath.constData() == relativePath.constData();
    return qint64(sizeof(ReceivedFile)) + 32 + 16 + 64 + textBytes(fileId) + textBytes(fileName) +
           textBytes(relativePath) + (offeredShared ? 0 : textBytes(offeredPath)) + textBytes(refusal);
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
    if (!byId.contains(file->fileId)) byId.insert(file->fileId, qsizetype(files.size()));
    heldBytes += file->heldBytes();
    completedFiles += file->completed ? 1 : 0;
    files.push_back(std::move(file));
}

void Session::setCompleted(ReceivedFile &file, bool completed) {
    if (file.completed == completed) return;
    file.completed = completed;
    completedFiles += completed ? 1 : -1;
}

} // namespace quaylet::detail
