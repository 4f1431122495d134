#include "platform/preferences.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString keyPrefix = QStringLiteral("quaylet.");

QString encodeList(const QStringList &list) {
    auto array = nlohmann::json::array();
    for (const auto &item : list) array.push_back(item.toStdString());
    return QString::fromStdString(array.dump());
}

QStringList decodeList(const QString &key, const QString &text) {
    try {
        QStringList out;
        for (const auto &item : nlohmann::json::parse(text.toStdString())) {
            out.append(QString::fromStdString(item.get<std::string>()));
        }
        return out;
    } catch (const std::exception &) {
        throw FormatError(QStringLiteral("The stored preference %1 is not a list of texts.").arg(key));
    }
}

FormatError wrongKind(const QString &key, const char *kind) {
    return FormatError(QStringLiteral("The stored preference %1 is not %2.").arg(key, QLatin1String(kind)));
}

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

SqlitePreferences::SqlitePreferences(QString databasePath) : path_(std::move(databasePath)) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Made owner-only before SQLite opens it: its journal files take the
    // database file's mode when they are created.
    const QByteArray nativePath = QFile::encodeName(path_);
    if (const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    ::chmod(nativePath.constData(), 0600);
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw FileSystemError(QStringLiteral("Could not open the preferences store: ") + why, path_);
    }
    sqlite3_busy_timeout(db_, 2000);
    char *error = nullptr;
    const char *setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close(db_);
        db_ = nullptr;
        throw FileSystemError(QStringLiteral("Could not open the preferences store: ") + why, path_);
    }
}

SqlitePreferences::~SqlitePreferences() { sqlite3_close(db_); }

QString SqlitePreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet/preferences.sqlite");
}

void SqlitePreferences::fail(const QString &what) const {
    throw FileSystemError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)), path_);
}

std::optional<std::pair<SqlitePreferences::Kind, QString>> SqlitePreferences::read(const QString &key) const {
    Statement s;
    if (sqlite3_prepare_v2(db_, "SELECT kind, value FROM preferences WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Could not read the preference ") + key);
    }
    const QByteArray k = (keyPrefix + key).toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(QStringLiteral("Could not read the preference ") + key);
    const auto kind = static_cast<Kind>(sqlite3_column_int(s.stmt, 0));
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 1));
    return std::make_pair(kind, QString::fromUtf8(text, sqlite3_column_bytes(s.stmt, 1)));
}

void SqlitePreferences::write(const QString &key, Kind kind, const QString &value) {
    Statement s;
    if (sqlite3_prepare_v2(db_, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Could not save the preference ") + key);
    }
    const QByteArray k = (keyPrefix + key).toUtf8();
    const QByteArray v = value.toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(s.stmt, 2, static_cast<int>(kind));
    sqlite3_bind_text(s.stmt, 3, v.constData(), v.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) fail(QStringLiteral("Could not save the preference ") + key);
}

std::optional<QString> SqlitePreferences::getString(const QString &key) const {
    const auto row = read(key);
    if (!row) return std::nullopt;
    if (row->first != Kind::string) throw wrongKind(key, "a text");
    return row->second;
}

std::optional<bool> SqlitePreferences::getBool(const QString &key) const {
    const auto row = read(key);
    if (!row) return std::nullopt;
    if (row->first != Kind::boolean) throw wrongKind(key, "a boolean");
    return row->second == QLatin1String("1");
}

std::optional<QStringList> SqlitePreferences::getStringList(const QString &key) const {
    const auto row = read(key);
    if (!row) return std::nullopt;
    if (row->first != Kind::stringList) throw wrongKind(key, "a list of texts");
    return decodeList(key, row->second);
}

bool SqlitePreferences::containsKey(const QString &key) const { return read(key).has_value(); }

QStringList SqlitePreferences::keys() const {
    Statement s;
    if (sqlite3_prepare_v2(db_, "SELECT key FROM preferences ORDER BY key", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Could not list the preferences"));
    }
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const QString k = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0)));
        if (k.startsWith(keyPrefix)) out.append(k.mid(keyPrefix.size()));
    }
    if (rc != SQLITE_DONE) fail(QStringLiteral("Could not list the preferences"));
    return out;
}

void SqlitePreferences::setString(const QString &key, const QString &value) { write(key, Kind::string, value); }
void SqlitePreferences::setBool(const QString &key, bool value) { write(key, Kind::boolean, value ? "1" : "0"); }
void SqlitePreferences::setStringList(const QString &key, const QStringList &value) {
    write(key, Kind::stringList, encodeList(value));
}

void SqlitePreferences::setStringDurably(const QString &key, const QString &value) {
    // In WAL mode FULL flushes the journal at this commit; ordinary writes go
    // back to NORMAL whatever happens here.
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Could not save the preference ") + key);
    }
    struct BackToNormal {
        sqlite3 *db;
        ~BackToNormal() { sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); }
    } backToNormal{db_};
    write(key, Kind::string, value);
}

void SqlitePreferences::remove(const QString &key) {
    Statement s;
    if (sqlite3_prepare_v2(db_, "DELETE FROM preferences WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Could not remove the preference ") + key);
    }
    const QByteArray k = (keyPrefix + key).toUtf8();
    sqlite3_bind_text(s.stmt, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) fail(QStringLiteral("Could not remove the preference ") + key);
}

std::optional<QString> MemoryPreferences::getString(const QString &key) const {
    if (!values_.contains(key)) return std::nullopt;
    const QVariant v = values_.value(key);
    if (v.typeId() != QMetaType::QString) throw wrongKind(key, "a text");
    return v.toString();
}

std::optional<bool> MemoryPreferences::getBool(const QString &key) const {
    if (!values_.contains(key)) return std::nullopt;
    const QVariant v = values_.value(key);
    if (v.typeId() != QMetaType::Bool) throw wrongKind(key, "a boolean");
    return v.toBool();
}

std::optional<QStringList> MemoryPreferences::getStringList(const QString &key) const {
    if (!values_.contains(key)) return std::nullopt;
    const QVariant v = values_.value(key);
    if (v.typeId() != QMetaType::QStringList) throw wrongKind(key, "a list of texts");
    return v.toStringList();
}

void MemoryPreferences::checkWritable(const QString &key) {
    if (refuseWrites_) throw FileSystemError(QStringLiteral("Could not save the preference ") + key, QStringLiteral("memory"));
    ++writeCount_;
}

void MemoryPreferences::setString(const QString &key, const QString &value) {
    checkWritable(key);
    values_[key] = value;
    durableKeys_.remove(key);
}
void MemoryPreferences::setStringDurably(const QString &key, const QString &value) {
    setString(key, value);
    durableKeys_.insert(key);
}
void MemoryPreferences::setBool(const QString &key, bool value) { checkWritable(key); values_[key] = value; }
void MemoryPreferences::setStringList(const QString &key, const QStringList &value) {
    checkWritable(key);
    values_[key] = value;
}
void MemoryPreferences::remove(const QString &key) { checkWritable(key); values_.remove(key); }

} // namespace platform
