#pragma once

// The one table of the preferences store, shared by its connections: the
// callers' that only reads, and the one that writes on the store's own thread.
#include <QString>
#include <optional>
#include <utility>

struct sqlite3;

namespace platform::detail {

enum class PreferenceKind { string = 1, boolean = 2, stringList = 3 };

// A row of the table: the value's kind and its stored text.
using StoredPreference = std::pair<PreferenceKind, QString>;

// Every key is stored behind this prefix.
extern const QString preferenceKeyPrefix;

// A connection to the store at `path` with its table made and the WAL journal
// on; throws FileSystemError naming `path`.
sqlite3 *openPreferencesTable(const QString &path);
// A connection that can only read the store, opened while a connection of
// openPreferencesTable holds it: it never writes, so it never flushes the disk
// either, and it keeps the journal that connection opened when that closes.
sqlite3 *openPreferencesReader(const QString &path);

// The row of `key`, if any; throws FileSystemError naming `path`.
std::optional<StoredPreference> readPreference(sqlite3 *db, const QString &path, const QString &key);
// Writes one row; throws FileSystemError naming `path`.
void writePreference(sqlite3 *db, const QString &path, const QString &key, PreferenceKind kind, const QString &value);
void removePreference(sqlite3 *db, const QString &path, const QString &key);

[[noreturn]] void failPreference(sqlite3 *db, const QString &path, const QString &what);

} // namespace platform::detail
