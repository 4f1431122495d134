// The routes of the transfer API, and the small ones answered in place.
#include "app/transfer/transfer_server.h"

#include "app/transfer/hash_look_ahead.h"
#include "app/transfer/json_object.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_files_walk.h"
#include "app/transfer/session_ids.h"
#include "app/transfer/transfer_server_answers.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/async.h"
#include "platform/host_share.h"
#include "platform/https_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

namespace quaylet {

using detail::respondJson;
using detail::utf8;
using nlohmann::ordered_json;

namespace {

// JSON request bodies are read whole before they are decoded. A folder send
// puts every file of the folder into one session request: 100,000 photos
// with their folders take about 28.5 MiB, 20,000 files with names of 100
// Cyrillic letters two such folders deep about 17 MiB.
constexpr qint64 maxSessionBodyBytes = 32LL * 1024 * 1024;
// A sync run asks about a batch of 100 files at a time.
constexpr qint64 maxSyncVerifyBodyBytes = 4LL * 1024 * 1024;
// An announcement is one identity of a few hundred bytes.
constexpr qint64 maxPairBodyBytes = 64 * 1024;

QStringList pathSegments(const QByteArray &path) {
    QStringList segments;
    if (!path.startsWith('/')) return segments;
    for (const QByteArray &segment : path.mid(1).split('/'))
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
    return segments;
}

QCoro::Task<ordered_json> readJsonObject(std::shared_ptr<platform::HttpExchange> exchange, qint64 limit) {
    const platform::HeldBody body = co_await exchange->readAll(limit);
    co_return strictJsonObject(body.bytes(), QStringLiteral("The request body"));
}

// A request that this receiver has no room for right now, but will have: the
// sender waits a little and asks again.
QCoro::Task<void> answerBusy(std::shared_ptr<platform::HttpExchange> exchange, QString message) {
    co_await respondJson(exchange, 503, detail::errorObject(QStringLiteral("server_busy"), message));
}

QString noRoomForSession() {
    return QStringLiteral("The receiver holds as many sessions of other senders as it can; try again shortly");
}

// Hands the event loop back every few milliseconds of a long step, so that
// opening a session of many thousands of files never keeps another
// connection's answer waiting.
class EventLoopTurns {
public:
    EventLoopTurns() { since_.start(); }
    QCoro::Task<void> letOthersRun() {
        if (since_.elapsed() < sliceMs) co_return;
        platform::VoidCompleter turn;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [turn]() mutable { turn.complete({}); },
                                  Qt::QueuedConnection);
        co_await turn;
        since_.restart();
    }

private:
    static constexpr qint64 sliceMs = 10;
    QElapsedTimer since_;
};

} // namespace

QCoro::Task<void> TransferServer::route(std::shared_ptr<platform::HttpExchange> exchange) {
    const QByteArray method = exchange->method();
    const QByteArray path = exchange->path();
    const bool get = method == "GET";
    const bool post = method == "POST";

    if (get && path == "/api/info") co_return co_await answerInfo(exchange);
    if (post && path == "/api/pair") co_return co_await answerPair(exchange);
    if (post && path == "/api/sync/verify") co_return co_await answerSyncVerify(exchange);
    if (post && path == "/api/session") co_return co_await openSession(exchange);

    const QStringList segments = pathSegments(path);
    if (segments.size() == 4 && segments[0] == QLatin1String("api")) {
        if (post && segments[1] == QLatin1String("upload"))
            co_return co_await upload(exchange, segments[2], segments[3]);
        if (segments[1] == QLatin1String("session")) {
            if (get && segments[3] == QLatin1String("status")) co_return co_await answerStatus(exchange, segments[2]);
            if (post && segments[3] == QLatin1String("cancel")) co_return co_await cancelSession(exchange, segments[2]);
        }
    }
    co_await respondJson(exchange, 404,
                         detail::errorObject(QStringLiteral("not_found"), QStringLiteral("Unknown endpoint")));
}

QCoro::Task<void> TransferServer::answerInfo(std::shared_ptr<platform::HttpExchange> exchange) {
    if (!info_) co_return co_await respondJson(exchange, 503, detail::statusObject("not ready"));
    co_await respondJson(exchange, 200, *info_);
}

QCoro::Task<void> TransferServer::answerPair(std::shared_ptr<platform::HttpExchange> exchange) {
    ordered_json announcement = co_await readJsonObject(exchange, maxPairBodyBytes);
    TransferEvents::instance().sendPeer(std::move(announcement));
    co_await respondJson(exchange, 200, detail::statusObject("paired"));
}

QCoro::Task<void> TransferServer::answerSyncVerify(std::shared_ptr<platform::HttpExchange> exchange) {
    // The body's share of the budget counts its decoded entries until the
    // answer is made.
    platform::HeldBody body = co_await exchange->readAll(maxSyncVerifyBodyBytes);
    detail::SyncVerifyRequest request = co_await detail::decodeSyncVerifyRequest(body);
    const QStringList current =
        co_await verifySyncFilesInDirectory(std::move(request.files), std::move(request.folderName), root_);
    ordered_json ids = ordered_json::array();
    for (const QString &id : current) ids.push_back(utf8(id));
    ordered_json answer = ordered_json::object();
    answer["currentFileIds"] = std::move(ids);
    co_await respondJson(exchange, 200, std::move(answer));
}

QCoro::Task<void> TransferServer::openSession(std::shared_ptr<platform::HttpExchange> exchange) {
    // The body's share of the budget counts the records decoded from it
    // until they are stored in the table, which bounds them from then on.
    platform::HeldBody body = co_await exchange->readAll(maxSessionBodyBytes);
    // Every entry is decoded before anything on disk is touched, so one bad
    // entry fails the request as a whole. Two files of one session never
    // share a target (nor a part file): the decoding gives later ones
    // numbered names, decided by the entries alone, so opening the same
    // session again maps them the same way and finds their part files.
    detail::SessionRequest request = co_await detail::decodeSessionRequest(body);
    QString sessionId = request.sessionId ? safeFileName(*request.sessionId) : QString();
    // A session of a sender that sent no id is one that no other sender's can
    // take, as the ids senders make themselves.
    if (sessionId.isEmpty()) sessionId = detail::newSessionId(*ctx_.clock);

    // Refused before anything on disk is touched when the table has no room;
    // the room is asked for again once the files are restored.
    const QHostAddress owner = platform::hostShareKey(exchange->peerAddress());
    if (!sessions_.hasRoomFor(sessionId, owner)) co_return co_await answerBusy(exchange, noRoomForSession());
    const std::shared_ptr<detail::Session> session = co_await restoreSession(sessionId, std::move(request));
    // The records' room passes from the body to the table.
    body = {};
    if (!sessions_.insert(sessionId, session, owner)) co_return co_await answerBusy(exchange, noRoomForSession());

    co_await detail::respondSessionOpened(exchange, sessionId, session);
}

QCoro::Task<std::shared_ptr<detail::Session>> TransferServer::restoreSession(QString sessionId,
                                                                            detail::SessionRequest request) {
    // The same session opened again (a sender's retry) keeps the hashes of
    // the part files it already holds, so none is read again.
    const std::shared_ptr<detail::Session> previous = sessions_.peek(sessionId);
    detail::FileRecords &files = request.files;
    detail::PathSet taken(files);
    ReceivedTree tree(root_);
    // The files held already are hashed ahead, a few at a time; each is still
    // placed in this order, so names are chosen as if one after another.
    detail::HashLookAhead lookAhead(files, root_, hasher());
    // Folders of files found whole, flushed once each before the answer.
    QSet<QString> unflushed;
    EventLoopTurns turns;
    for (qsizetype index = 0; index < files.size(); ++index) {
        auto record = std::make_shared<detail::ReceivedFile>(files.at(index));
        const QString offered = record->relativePath;
        lookAhead.reach(size_t(index));
        try {
            const bool targetIsThisFile = record->refusal.isEmpty() && record->keepsOtherFiles() &&
                                          co_await detail::chooseTarget(record, &taken, &tree, &lookAhead);
            // A whole part file completed here is a receipt as much as a
            // finished upload is, and is reported like one.
            if (record->refusal.isEmpty() && co_await detail::restoreProgress(record, &tree, &fileSync(), &lookAhead,
                                                                              targetIsThisFile, &unflushed)) {
                reportProgress(sessionId, *record, record->sizeBytes, true, false,
                               targetFilePath(root_, record->relativePath, record->fileName));
            }
        } catch (const NotRegularFileError &) {
            // Nothing is touched through a link; each upload of the file says why.
            record->bytesReceived = 0;
            record->completed = false;
        }
        if (previous && !record->completed) {
            const std::shared_ptr<detail::ReceivedFile> before = previous->find(record->fileId);
            if (before && before->partHash && before->relativePath == record->relativePath &&
                before->modifiedMilliseconds == record->modifiedMilliseconds && before->sha256 == record->sha256) {
                record->partHash = before->partHash;
            }
        }
        // A file moved to a numbered name still stands in the way of others
        // at the name it was offered.
        if (record->relativePath != offered) taken.insert(offered);
        files.set(index, *record);
        co_await turns.letOthersRun();
    }
    co_await flushFolders(unflushed);
    co_return std::make_shared<detail::Session>(std::move(files));
}

QCoro::Task<void> TransferServer::flushFolders(QSet<QString> folders) {
    // A few at a time: each runs on a worker, and one that fails fails the
    // session's opening after the others have ended.
    constexpr qsizetype atOnce = 8;
    const QList<QString> all = folders.values();
    std::exception_ptr failure;
    for (qsizetype from = 0; from < all.size(); from += atOnce) {
        std::vector<QCoro::Task<void>> running;
        for (qsizetype i = from; i < std::min(all.size(), from + atOnce); ++i) running.push_back(fileSync().syncFolder(all[i]));
        for (QCoro::Task<void> &flush : running) {
            try {
                co_await std::move(flush);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
    }
}

QCoro::Task<void> TransferServer::answerStatus(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId) {
    const std::shared_ptr<detail::Session> session = sessions_.use(sessionId);
    if (!session) {
        co_return co_await respondJson(
            exchange, 404, detail::errorObject(QStringLiteral("not_found"), QStringLiteral("Session not found")));
    }
    co_await detail::respondSessionStatus(exchange, sessionId, session);
}

QCoro::Task<void> TransferServer::cancelSession(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId) {
    // Files on disk stay: a later session of the same files resumes them.
    sessions_.remove(sessionId);
    ordered_json answer = ordered_json::object();
    answer["sessionId"] = utf8(sessionId);
    answer["status"] = "ok";
    answer["errorMessage"] = "";
    co_await respondJson(exchange, 200, std::move(answer));
}

} // namespace quaylet
