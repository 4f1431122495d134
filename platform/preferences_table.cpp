/*
 * Opens the preference store's SQLite connections and reads, upserts or deletes single rows of its
 * one table, binding each key behind preferenceKeyPrefix. openPreferencesTable creates the table
 * and turns on the WAL journal. openPreferencesReader opens read-only, so it can only come after
 * that connection exists. Each row function prepares one statement held by Statement, which
 * finalizes it on every exit, including a throw. Every failure becomes a FileSystemError carrying
 * the path and SQLite's message.
 */
#include "platform/preferences_table.h"

#include "platform/errors.h"

#include <sqlite3.h>

namespace platform::detail {

namespace {

// Finalizes on any exit from the row functions, including a throw from failPreference;
// sqlite3_finalize takes a null statement harmlessly, so a failed prepare is covered too.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

const QString preferenceKeyPrefix = QStringLiteral("quaylet.");

// Takes the message from sqlite3_errmsg, so it must be called before any other call on `db`
// replaces that connection's last error.
void failPreference(sqlite3 *db, const QString &path, const QString &what) {
    throw FileSystemError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)), path);
}

namespace {

sqlite3 *openConnection(const QString &path, int flags) {
    sqlite3 *db = nullptr;
    // A failed open may still hand back a handle that carries the message and must be closed; a
    // null handle means SQLite could not allocate one.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw FileSystemError(QStringLiteral("Could not open the preferences store: ") + why, path);
    }
    // When the other connection holds a lock, a call retries for up to 2000 ms before it fails
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

} // namespace

sqlite3 *openPreferencesTable(const QString &path) {
    sqlite3 *db = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char *error = nullptr;
    // In WAL with synchronous=NORMAL, a commit survives an application crash, but a power cut may
    // take back the latest commits.
    const char *setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite may leave `error` null even on failure.
        const QString why = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close(db);
        throw FileSystemError(QStringLiteral("Could not open the preferences store: ") + why, path);
    }
    return db;
}

sqlite3 *openPreferencesReader(const QString &path) {
    sqlite3 *db = openConnection(path, SQLITE_OPEN_READONLY);
    // A first read opens the journal and its index, which this connection
    // then keeps, whichever other connection closes.
    if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw FileSystemError(QStringLiteral("Could not open the preferences store: ") + why, path);
    }
    return db;
}

std::optional<StoredPreference> readPreference(sqlite3 *db, const QString &path, const QString &key) {
    Statement s;
    if (sqlite3_prepare_v2(db, "SELECT kind, value FROM preferences WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        failPreference(db, path, QStringLiteral("Could not read the preference ") + key);
    }
    const QByteArray k = (preferenceKeyPrefix + key).toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.stmt);
    // No row is not an error. Because `key` is the primary key, at most one row can match.
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) failPreference(db, path, QStringLiteral("Could not read the preference ") + key);
    // The kind is returned as it was stored and is not checked here.
    const auto kind = static_cast<PreferenceKind>(sqlite3_column_int(s.stmt, 0));
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 1));
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text as SQLite
    // requires, rather than from a terminating zero.
    return std::make_pair(kind, QString::fromUtf8(text, sqlite3_column_bytes(s.stmt, 1)));
}

void writePreference(sqlite3 *db, const QString &path, const QString &key, PreferenceKind kind, const QString &value) {
    Statement s;
    // One upsert replaces both kind and value of an existing key. A key therefore never gets a
    // second row, and its kind can change, for example a bool saved over a string.
    if (sqlite3_prepare_v2(db, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &s.stmt, nullptr) != SQLITE_OK) {
        failPreference(db, path, QStringLiteral("Could not save the preference ") + key);
    }
    const QByteArray k = (preferenceKeyPrefix + key).toUtf8();
    const QByteArray v = value.toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(s.stmt, 2, static_cast<int>(kind));
    sqlite3_bind_text(s.stmt, 3, v.constData(), v.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) failPreference(db, path, QStringLiteral("Could not save the preference ") + key);
}

void removePreference(sqlite3 *db, const QString &path, const QString &key) {
    Statement s;
    // Deleting a key that has no row still steps to SQLITE_DONE, so it succeeds quietly.
    if (sqlite3_prepare_v2(db, "DELETE FROM preferences WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        failPreference(db, path, QStringLiteral("Could not remove the preference ") + key);
    }
    const QByteArray k = (preferenceKeyPrefix + key).toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) failPreference(db, path, QStringLiteral("Could not remove the preference ") + key);
}

} // namespace platform::detail
