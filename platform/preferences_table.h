#pragma once

// The one table of the preferences store, shared by its connections: the
// event loop's and the one its queued writes use on their own thread.
#include <QString>
#include <optional>
#include <utility>

struct sqlite3;

namespace platform::detail {

enum class PreferenceKind { string = 1, boolean = 2, stringList = 3 };

// Every key is stored behind this prefix.
extern const QString preferenceKeyPrefix;

// A connection to the store at `path` with its table made and the WAL journal
// on; throws FileSystemError naming `path`.
sqlite3 *openPreferencesTable(const QString &path);

// The row of `key`, if any; throws FileSystemError naming `path`.
std::optional<std::pair<PreferenceKind, QString>> readPreference(sqlite3 *db, const QString &path, const QString &key);
// Writes one row; throws FileSystemError naming `path`.
void writePreference(sqlite3 *db, const QString &path, const QString &key, PreferenceKind kind, const QString &value);
void removePreference(sqlite3 *db, const QString &path, const QString &key);

[[noreturn]] void failPreference(sqlite3 *db, const QString &path, const QString &what);

} // namespace platform::detail
