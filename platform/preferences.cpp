#include "platform/preferences.h"

#include "platform/errors.h"
#include "platform/preference_write_queue.h"
#include "platform/preferences_table.h"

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

using detail::PreferenceKind;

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

// The journal is folded into the database once it holds this many pages, as
// SQLite does by itself, but on the queue's thread: the fold flushes the disk.
constexpr int foldJournalPages = 1000;

} // namespace

namespace {

template <typename Write>
QFuture<qint64> writtenNow(Write write) {
    try {
        write();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<qint64>(std::current_exception());
    }
    return QtFuture::makeReadyFuture<qint64>(0);
}

} // namespace

QFuture<qint64> Preferences::setStringQueued(const QString &key, const QString &value) {
    return writtenNow([&] { setString(key, value); });
}

QFuture<qint64> Preferences::removeQueued(const QString &key) {
    return writtenNow([&] { remove(key); });
}

SqlitePreferences::SqlitePreferences(QString databasePath)
    : path_(std::move(databasePath)), queued_(std::make_unique<detail::PreferenceWriteQueue>(path_)) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Made owner-only before SQLite opens it: its journal files take the
    // database file's mode when they are created.
    const QByteArray nativePath = QFile::encodeName(path_);
    if (const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    ::chmod(nativePath.constData(), 0600);
    db_ = detail::openPreferencesTable(path_);
    sqlite3_wal_hook(db_, &SqlitePreferences::journalGrew, this);
}

SqlitePreferences::~SqlitePreferences() {
    queued_.reset();
    sqlite3_close(db_);
}

int SqlitePreferences::journalGrew(void *self, sqlite3 *, const char *, int pages) {
    if (pages >= foldJournalPages) static_cast<SqlitePreferences *>(self)->queued_->checkpointSoon();
    return SQLITE_OK;
}

QString SqlitePreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet/preferences.sqlite");
}

std::optional<QString> SqlitePreferences::readOf(const QString &key, int kind, const char *kindName) const {
    if (const std::optional<std::optional<QString>> queued = queued_->pending(key)) {
        if (*queued && kind != int(PreferenceKind::string)) throw wrongKind(key, kindName);
        return *queued;
    }
    const auto row = detail::readPreference(db_, path_, key);
    if (!row) return std::nullopt;
    if (int(row->first) != kind) throw wrongKind(key, kindName);
    return row->second;
}

std::optional<QString> SqlitePreferences::getString(const QString &key) const {
    return readOf(key, int(PreferenceKind::string), "a text");
}

std::optional<bool> SqlitePreferences::getBool(const QString &key) const {
    const auto value = readOf(key, int(PreferenceKind::boolean), "a boolean");
    if (!value) return std::nullopt;
    return *value == QLatin1String("1");
}

std::optional<QStringList> SqlitePreferences::getStringList(const QString &key) const {
    const auto value = readOf(key, int(PreferenceKind::stringList), "a list of texts");
    if (!value) return std::nullopt;
    return decodeList(key, *value);
}

bool SqlitePreferences::containsKey(const QString &key) const {
    if (const auto queued = queued_->pending(key)) return queued->has_value();
    return detail::readPreference(db_, path_, key).has_value();
}

QStringList SqlitePreferences::keys() const {
    Statement s;
    if (sqlite3_prepare_v2(db_, "SELECT key FROM preferences ORDER BY key", -1, &s.stmt, nullptr) != SQLITE_OK) {
        detail::failPreference(db_, path_, QStringLiteral("Could not list the preferences"));
    }
    const QHash<QString, bool> queued = queued_->pendingKeys();
    QStringList out;
    for (auto it = queued.cbegin(); it != queued.cend(); ++it) {
        if (it.value()) out.append(it.key());
    }
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const QString k = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0)));
        if (!k.startsWith(detail::preferenceKeyPrefix)) continue;
        const QString key = k.mid(detail::preferenceKeyPrefix.size());
        if (!queued.contains(key)) out.append(key);
    }
    if (rc != SQLITE_DONE) detail::failPreference(db_, path_, QStringLiteral("Could not list the preferences"));
    out.sort();
    return out;
}

// A write here waits for a queued write of its key, which would else land
// after it and undo it.
void SqlitePreferences::setString(const QString &key, const QString &value) {
    queued_->settle(key);
    detail::writePreference(db_, path_, key, PreferenceKind::string, value);
}

void SqlitePreferences::setBool(const QString &key, bool value) {
    queued_->settle(key);
    detail::writePreference(db_, path_, key, PreferenceKind::boolean, value ? "1" : "0");
}

void SqlitePreferences::setStringList(const QString &key, const QStringList &value) {
    queued_->settle(key);
    detail::writePreference(db_, path_, key, PreferenceKind::stringList, encodeList(value));
}

void SqlitePreferences::setStringDurably(const QString &key, const QString &value) {
    queued_->settle(key);
    // In WAL mode FULL flushes the journal at this commit; ordinary writes go
    // back to NORMAL whatever happens here.
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        detail::failPreference(db_, path_, QStringLiteral("Could not save the preference ") + key);
    }
    struct BackToNormal {
        sqlite3 *db;
        ~BackToNormal() { sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); }
    } backToNormal{db_};
    detail::writePreference(db_, path_, key, PreferenceKind::string, value);
}

QFuture<qint64> SqlitePreferences::setStringQueued(const QString &key, const QString &value) {
    return queued_->write(key, value);
}

QFuture<qint64> SqlitePreferences::removeQueued(const QString &key) { return queued_->write(key, std::nullopt); }

void SqlitePreferences::remove(const QString &key) {
    queued_->settle(key);
    detail::removePreference(db_, path_, key);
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
