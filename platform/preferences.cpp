/*
 * Preferences kept either in an SQLite table or in memory. SqlitePreferences reads through its own
 * reader connection, but it asks the write queue first, so a value that is queued or still being
 * written is what a read answers. Its plain setters hand the write to the queue and do not wait;
 * the Queued ones return the queue's future, and setStringDurably waits until the write is on the
 * disk. The base Queued versions call the ordinary setter and wrap its outcome in a finished
 * future. MemoryPreferences holds QVariants, checks each value's kind on read, can refuse writes,
 * counts writes and records the keys written durably.
 */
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

// Stored as a JSON array of strings, for example ["a","b"].
QString encodeList(const QStringList &list) {
    auto array = nlohmann::json::array();
    for (const auto &item : list) array.push_back(item.toStdString());
    return QString::fromStdString(array.dump());
}

// Text that is not JSON, or an element that is not a string, comes out as a FormatError naming the
// key.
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

// Finalizes the statement on every exit, including when failPreference throws.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Nothing waits, so success reports 0 microseconds and a thrown error becomes an exceptional
// future.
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
    // Capturing by reference is enough here, because the lambda runs before writtenNow returns.
    return writtenNow([&] { setString(key, value); });
}

QFuture<qint64> Preferences::removeQueued(const QString &key) {
    return writtenNow([&] { remove(key); });
}

SqlitePreferences::SqlitePreferences(QString databasePath) : path_(std::move(databasePath)) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Made owner-only before SQLite opens it: its journal files take the
    // database file's mode when they are created.
    const QByteArray nativePath = QFile::encodeName(path_);
    // Creates the file with mode 0600 when it is absent, and chmod also narrows the mode of a file
    // that was already there.
    if (const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    ::chmod(nativePath.constData(), 0600);
    // Made by a connection of its own, which goes once the reader holds the
    // journal: the one that writes is opened on the store's thread, once
    // there is something to write.
    sqlite3 *const making = detail::openPreferencesTable(path_);
    // If opening the reader throws, the making connection is closed before the error goes on; on
    // success it is closed only after the reader holds the journal.
    try {
        reader_ = detail::openPreferencesReader(path_);
    } catch (...) {
        sqlite3_close(making);
        throw;
    }
    sqlite3_close(making);
    // Made last; its connection is opened later, on the queue's own thread.
    writes_ = std::make_unique<detail::PreferenceWriteQueue>(path_);
}

SqlitePreferences::~SqlitePreferences() {
    // The reader goes first, so that the writer's connection is the last and
    // folds the journal as it closes, on its own thread.
    sqlite3_close(reader_);
    // Destroying the queue first commits whatever is still queued, then closes the last
    // connection.
    writes_.reset();
}

QString SqlitePreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet/preferences.sqlite");
}

std::optional<QString> SqlitePreferences::readOf(const QString &key, int kind, const char *kindName) const {
    std::optional<detail::StoredPreference> row;
    // A queued removal wins as well: pending gives an empty row, and the read answers none even
    // though the old row is still on disk.
    if (const auto queued = writes_->pending(key)) {
        row = *queued;
    } else {
        row = detail::readPreference(reader_, path_, key);
    }
    if (!row) return std::nullopt;
    // The kind is checked before any value is returned. Example: setString("k") followed at once
    // by getBool("k") finds the queued text row and throws, before the row has reached the disk.
    if (int(row->first) != kind) throw wrongKind(key, kindName);
    return row->second;
}

std::optional<QString> SqlitePreferences::getString(const QString &key) const {
    return readOf(key, int(PreferenceKind::string), "a text");
}

std::optional<bool> SqlitePreferences::getBool(const QString &key) const {
    const auto value = readOf(key, int(PreferenceKind::boolean), "a boolean");
    if (!value) return std::nullopt;
    // Only "1" reads as true; any other stored text reads as false.
    return *value == QLatin1String("1");
}

std::optional<QStringList> SqlitePreferences::getStringList(const QString &key) const {
    const auto value = readOf(key, int(PreferenceKind::stringList), "a list of texts");
    if (!value) return std::nullopt;
    return decodeList(key, *value);
}

bool SqlitePreferences::containsKey(const QString &key) const {
    // A queued removal answers false, and a queued row answers true, before the table is asked.
    if (const auto queued = writes_->pending(key)) return queued->has_value();
    return detail::readPreference(reader_, path_, key).has_value();
}

QStringList SqlitePreferences::keys() const {
    // What is queued is taken first: a write that lands in between is then
    // found in one or the other.
    const QHash<QString, bool> queued = writes_->pendingKeys();
    Statement s;
    if (sqlite3_prepare_v2(reader_, "SELECT key FROM preferences ORDER BY key", -1, &s.stmt, nullptr) != SQLITE_OK) {
        detail::failPreference(reader_, path_, QStringLiteral("Could not list the preferences"));
    }
    QStringList out;
    // Keys with a queued row are listed first; keys whose only queued write is a removal are left
    // out.
    for (auto it = queued.cbegin(); it != queued.cend(); ++it) {
        if (it.value()) out.append(it.key());
    }
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const QString k = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0)));
        // Rows whose key lacks the prefix are skipped, and the prefix is cut from the rest.
        if (!k.startsWith(detail::preferenceKeyPrefix)) continue;
        const QString key = k.mid(detail::preferenceKeyPrefix.size());
        // A key that is queued has already been answered from the queue, whether it was added
        // above or left out as a removal.
        if (!queued.contains(key)) out.append(key);
    }
    if (rc != SQLITE_DONE) detail::failPreference(reader_, path_, QStringLiteral("Could not list the preferences"));
    // Sorted at the end, because the queued keys come in hash order.
    out.sort();
    return out;
}

void SqlitePreferences::setString(const QString &key, const QString &value) {
    (void)writes_->write(key, detail::StoredPreference{PreferenceKind::string, value}, false, false);
}

void SqlitePreferences::setBool(const QString &key, bool value) {
    (void)writes_->write(key, detail::StoredPreference{PreferenceKind::boolean, value ? "1" : "0"}, false, false);
}

void SqlitePreferences::setStringList(const QString &key, const QStringList &value) {
    (void)writes_->write(key, detail::StoredPreference{PreferenceKind::stringList, encodeList(value)}, false, false);
}

void SqlitePreferences::remove(const QString &key) { (void)writes_->write(key, std::nullopt, false, false); }

void SqlitePreferences::setStringDurably(const QString &key, const QString &value) {
    // Durable and heard; blocks until the transaction is committed with a full flush, or has
    // failed.
    writes_->write(key, detail::StoredPreference{PreferenceKind::string, value}, true, true).waitForFinished();
}

QFuture<qint64> SqlitePreferences::setStringQueued(const QString &key, const QString &value) {
    return writes_->write(key, detail::StoredPreference{PreferenceKind::string, value}, false, true);
}

QFuture<qint64> SqlitePreferences::removeQueued(const QString &key) {
    return writes_->write(key, std::nullopt, false, true);
}

std::optional<QString> MemoryPreferences::getString(const QString &key) const {
    if (!values_.contains(key)) return std::nullopt;
    const QVariant v = values_.value(key);
    // The kind is checked by the QVariant's type, so a key stored with setBool throws here.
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
    // A refused write throws before it is counted, so writeCount_ counts only accepted writes.
    if (refuseWrites_) throw FileSystemError(QStringLiteral("Could not save the preference ") + key, QStringLiteral("memory"));
    ++writeCount_;
}

void MemoryPreferences::setString(const QString &key, const QString &value) {
    checkWritable(key);
    values_[key] = value;
    // A plain write clears the durable mark, and setStringDurably sets it again after calling
    // this.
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
