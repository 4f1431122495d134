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
#include <cstdlib>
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

// Keeps what decoding holds, the body's bytes not yet read and what is built
// from them, within the room the body's share may grow to, and gives back
// what the body's read pieces held. Asking takes a lock, so it is asked once
// per step of change, and at the end.
class DecodingCharge {
public:
    // The room holds the body when decoding starts.
    DecodingCharge(qint64 bodyBytes, const DecodingRoom &room)
        : bodyLeft_(bodyBytes), room_(room), asked_(bodyBytes) {}

    void setBodyLeft(qint64 bytes) {
        bodyLeft_ = bytes;
        ask(false);
    }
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
        const qint64 total = bodyLeft_ + textRoom_ + built_ + listRoom_;
        if (!room_ || total == asked_ || (!now && std::abs(total - asked_) < step)) return;
        if (!room_(total)) {
            throw platform::ServerBusyError(
                QStringLiteral("No memory was left for decoding the request body: answered 503"));
        }
        asked_ = total;
    }

    qint64 bodyLeft_;
    const DecodingRoom &room_;
    qint64 textRoom_ = 0;
    qint64 built_ = 0;
    qint64 listRoom_ = 0;
    qint64 asked_;
};

// The body's size, for what the room holds of it when decoding starts.
qint64 sizeOf(const QList<QByteArray> &pieces) {
    qint64 bytes = 0;
    for (const QByteArray &piece : pieces) bytes += piece.size();
    return bytes;
}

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

    FileRecords files;

    void listStarts() override {
        files = FileRecords();
        const JsonField &folder = body_.at(sessionFolderKey);
        folderName_ = folder.kind == JsonField::Kind::text ? std::optional<QString>(folder.text) : std::nullopt;
    }
    void entryRead(JsonFields &entry) override {
        if (files.size() >= maxFiles_) {
            throw platform::BodyTooLargeError(QStringLiteral("A session may hold at most %1 files.").arg(maxFiles_));
        }
        ReceivedFile file;
        file.fileName = safeFileName(entry.requiredText(fileNameKey));
        file.fileId = entry.requiredText(fileIdKey);
        file.sizeBytes = entry.requiredNumber(sizeKey);
        file.relativePath = safeRelativePath(entry.optionalText(relativePathKey), folderName_, file.fileName);
        file.sha256 = entry.optionalText(sha256Key);
        file.modifiedMilliseconds = entry.optionalNumber(modifiedKey);
        files.append(file);
        charge_.setListRoom(files.heldBytes());
    }
    void textRoom(qint64 bytes) override { charge_.setTextRoom(bytes); }

    // Puts every path under `folderName` instead of the folder it was made under.
    void moveUnder(const std::optional<QString> &folderName) {
        const QString made = folderPrefix(folderName_);
        const QString wanted = folderPrefix(folderName);
        if (made == wanted) return;
        files.changePaths([&](const QString &path) { return wanted + path.mid(made.size()); });
        charge_.setListRoom(files.heldBytes());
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

// Where each file is received, as receivedRelativePaths maps them: its safe
// path fitted, then made distinct among the session's files. Paths are
// compared by their hashes first, so only the files whose paths repeat an
// earlier one's are given a text of their own while they are numbered.
void placeSessionFiles(FileRecords &files, DecodingCharge &charge) {
    std::vector<std::pair<quint64, qsizetype>> byHash;
    byHash.reserve(size_t(files.size()));
    charge.add(qint64(files.size()) * qint64(2 * sizeof(byHash[0])));
    charge.settle();
    auto setPath = [&files](qsizetype index, const QString &path) {
        ReceivedFile file = files.at(index);
        file.relativePath = path;
        files.set(index, file);
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.relativePath(i);
        const QString fitted = fittedRelativePath(path, partSuffixBytes(files.modifiedMilliseconds(i)));
        if (fitted != path) setPath(i, fitted);
        byHash.emplace_back(pathHash(fitted), i);
    }
    std::sort(byHash.begin(), byHash.end());

    // The files whose path an earlier file has, in request order.
    std::vector<qsizetype> repeats;
    for (size_t from = 0; from < byHash.size();) {
        size_t to = from + 1;
        while (to < byHash.size() && byHash[to].first == byHash[from].first) ++to;
        for (size_t later = from + 1; later < to; ++later) {
            const QString path = files.relativePath(byHash[later].second);
            for (size_t earlier = from; earlier < later; ++earlier) {
                if (files.relativePath(byHash[earlier].second) == path) {
                    repeats.push_back(byHash[later].second);
                    break;
                }
            }
        }
        from = to;
    }
    if (repeats.empty()) return;
    std::sort(repeats.begin(), repeats.end());

    // Whether some file was sent under this path: the first of each path is
    // never renamed, so its record still holds it.
    auto sent = [&](const QString &path) {
        const quint64 hash = pathHash(path);
        auto it = std::lower_bound(byHash.cbegin(), byHash.cend(), std::pair<quint64, qsizetype>(hash, -1));
        for (; it != byHash.cend() && it->first == hash; ++it) {
            if (files.relativePath(it->second) == path) return true;
        }
        return false;
    };
    QSet<QString> numbered;
    QHash<QString, int> nextNumber;
    const auto taken = [&](const QString &path) { return numbered.contains(path) || sent(path); };
    for (const qsizetype i : repeats) {
        const QString chosen = nextNumberedPath(files.relativePath(i), partSuffixBytes(files.modifiedMilliseconds(i)),
                                                nextNumber, taken);
        numbered.insert(chosen);
        setPath(i, chosen);
    }
}

} // namespace

SessionRequest readSessionRequest(QList<QByteArray> body, const DecodingRoom &room, qsizetype maxFiles) {
    DecodingCharge charge(sizeOf(body), room);
    JsonFields fields(sessionBodyKeys, "");
    JsonFields entry(sessionEntryKeys, fileEntry);
    SessionFiles files(fields, charge, maxFiles);
    readFileList(std::move(body), fields, entry, files, [&charge](qint64 left) { charge.setBodyLeft(left); });

    SessionRequest request;
    request.sessionId = fields.optionalText(sessionIdKey);
    files.moveUnder(fields.optionalText(sessionFolderKey));
    // Only the JSON value true asks for it.
    if (fields.isTrue(verifyByMetadataKey)) {
        for (qsizetype i = 0; i < files.files.size(); ++i) {
            ReceivedFile file = files.files.at(i);
            file.verifyByMetadata = true;
            files.files.set(i, file);
        }
    }
    placeSessionFiles(files.files, charge);
    // Refused as a whole when its send starts: no folder is made for a file
    // that the listing would never show.
    for (qsizetype i = 0; i < files.files.size(); ++i) {
        const QString refusal = depthRefusal(files.files.relativePath(i), files.files.fileName(i));
        if (!refusal.isEmpty()) throw EntryRefusedError(refusal);
    }
    request.files = std::move(files.files);
    return request;
}

SessionRequest readSessionRequest(const QByteArray &body, const DecodingRoom &room, qsizetype maxFiles) {
    return readSessionRequest(QList<QByteArray>{body}, room, maxFiles);
}

SyncVerifyRequest readSyncVerifyRequest(QList<QByteArray> body, const DecodingRoom &room) {
    DecodingCharge charge(sizeOf(body), room);
    JsonFields fields(verifyBodyKeys, "");
    JsonFields entry(verifyEntryKeys, fileEntry);
    VerifyFiles files(charge);
    readFileList(std::move(body), fields, entry, files, [&charge](qint64 left) { charge.setBodyLeft(left); });
    charge.settle();

    SyncVerifyRequest request;
    request.folderName = fields.optionalText(0);
    request.files = std::move(files.files);
    return request;
}

SyncVerifyRequest readSyncVerifyRequest(const QByteArray &body, const DecodingRoom &room) {
    return readSyncVerifyRequest(QList<QByteArray>{body}, room);
}

namespace {

template <typename Request>
struct Decoded {
    Request request;
    std::exception_ptr failure;
};

// Runs on a worker: takes and gives values only, and never throws. The
// result is shared, not copied: a future hands out copies of its result, and
// copying a hundred thousand records would hold the event loop. `body` has
// given up its pieces, so that each is freed once it is read.
template <typename Request, typename Read>
std::shared_ptr<Decoded<Request>> decodeOnWorker(QList<QByteArray> pieces, const platform::HeldBody &body, Read read) {
    auto decoded = std::make_shared<Decoded<Request>>();
    const DecodingRoom room = [&body](qint64 bytes) { return body.hold(bytes); };
    try {
        decoded->request = read(std::move(pieces), room);
    } catch (const platform::QuayletError &) {
        decoded->failure = std::current_exception();
    } catch (const std::exception &) {
        decoded->failure = std::make_exception_ptr(
            platform::FormatError(QStringLiteral("The request body could not be read.")));
    }
    return decoded;
}

// Plain functions, not coroutines: GCC 12 destroys values moved into a lambda
// inside a co_await expression twice. The worker's copy of the body keeps its
// share and nothing else.
QFuture<std::shared_ptr<Decoded<SessionRequest>>> startDecodingSession(platform::HeldBody &body) {
    QList<QByteArray> pieces = body.takePieces();
    return QtConcurrent::run(&platform::receiverPool(), [pieces = std::move(pieces), body]() mutable {
        return decodeOnWorker<SessionRequest>(std::move(pieces), body, [](QList<QByteArray> text, const DecodingRoom &room) {
            return readSessionRequest(std::move(text), room);
        });
    });
}

QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> startDecodingSyncVerify(platform::HeldBody &body) {
    QList<QByteArray> pieces = body.takePieces();
    return QtConcurrent::run(&platform::receiverPool(), [pieces = std::move(pieces), body]() mutable {
        return decodeOnWorker<SyncVerifyRequest>(std::move(pieces), body, [](QList<QByteArray> text, const DecodingRoom &room) {
            return readSyncVerifyRequest(std::move(text), room);
        });
    });
}

} // namespace

QCoro::Task<SessionRequest> decodeSessionRequest(platform::HeldBody &body) {
    QFuture<std::shared_ptr<Decoded<SessionRequest>>> running = startDecodingSession(body);
    const std::shared_ptr<Decoded<SessionRequest>> decoded = co_await running;
    if (decoded->failure) std::rethrow_exception(decoded->failure);
    co_return std::move(decoded->request);
}

QCoro::Task<SyncVerifyRequest> decodeSyncVerifyRequest(platform::HeldBody &body) {
    QFuture<std::shared_ptr<Decoded<SyncVerifyRequest>>> running = startDecodingSyncVerify(body);
    const std::shared_ptr<Decoded<SyncVerifyRequest>> decoded = co_await running;
    if (decoded->failure) std::rethrow_exception(decoded->failure);
    co_return std::move(decoded->request);
}

namespace {

quint64 idHash(QByteArrayView fileId) { return quint64(qHash(fileId, 0x1d5)); }

} // namespace

Session::Session(FileRecords files) : files_(std::move(files)) {
    files_.squeeze();
    const qsizetype count = files_.size();
    size_t slotCount = 16;
    while (slotCount < size_t(2 * count)) slotCount *= 2;
    slots_.assign(slotCount, 0);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView id = files_.fileIdUtf8(i);
        for (size_t at = idHash(id) & (slotCount - 1);; at = (at + 1) & (slotCount - 1)) {
            if (slots_[at] == 0) {
                slots_[at] = quint32(i + 1);
                break;
            }
            // A later file of an id the session already has is never uploaded to.
            if (files_.fileIdUtf8(qsizetype(slots_[at] - 1)) == id) break;
        }
    }
    completedFiles_ = files_.completedCount();
}

std::optional<qsizetype> Session::indexOf(const QString &fileId) const {
    const QByteArray id = fileId.toUtf8();
    const size_t mask = slots_.size() - 1;
    for (size_t at = idHash(id) & mask; slots_[at] != 0; at = (at + 1) & mask) {
        const qsizetype index = qsizetype(slots_[at] - 1);
        if (files_.fileIdUtf8(index) == QByteArrayView(id)) return index;
    }
    return std::nullopt;
}

std::shared_ptr<ReceivedFile> Session::at(qsizetype index) {
    if (index < 0 || index >= size()) return nullptr;
    if (const auto working = working_.value(index).lock()) return working;
    // What the requests change is kept in the records once the last of them
    // lets go of the file, as long as the session is there.
    std::weak_ptr<Session> session = weak_from_this();
    std::shared_ptr<ReceivedFile> file(new ReceivedFile(files_.at(index)), [session, index](ReceivedFile *done) {
        if (const auto alive = session.lock()) alive->keep(index, *done);
        delete done;
    });
    working_.insert(index, file);
    return file;
}

std::shared_ptr<ReceivedFile> Session::find(const QString &fileId) {
    const std::optional<qsizetype> index = indexOf(fileId);
    return index ? at(*index) : nullptr;
}

void Session::keep(qsizetype index, const ReceivedFile &file) {
    files_.set(index, file);
    working_.remove(index);
}

bool Session::completedAt(qsizetype index) const {
    if (const auto working = working_.value(index).lock()) return working->completed;
    return files_.completed(index);
}

qint64 Session::bytesReceivedAt(qsizetype index) const {
    if (const auto working = working_.value(index).lock()) return working->bytesReceived;
    return files_.bytesReceived(index);
}

PathSet Session::pathsBeside(const ReceivedFile &file) const {
    const qsizetype index = indexOf(file.fileId).value_or(-1);
    PathSet paths(files_);
    paths.leaveOut(index);
    for (auto it = working_.cbegin(); it != working_.cend(); ++it) {
        if (const auto working = it->lock(); working && it.key() != index) paths.insert(working->relativePath);
    }
    return paths;
}

void Session::setCompleted(ReceivedFile &file, bool completed) {
    if (file.completed == completed) return;
    file.completed = completed;
    completedFiles_ += completed ? 1 : -1;
}

qint64 Session::heldBytes() const {
    return files_.heldBytes() + qint64(slots_.capacity() * sizeof(quint32)) + qint64(sizeof(Session));
}

} // namespace quaylet::detail
