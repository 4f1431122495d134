#pragma once

#include <QFuture>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

struct sqlite3;

namespace platform {

namespace detail {
class PreferenceWriteQueue;
}

// The persistent key-value store: strings, booleans and string lists by key. A
// value of another kind than asked for throws FormatError. Each save writes
// only its own key.
//
// Writes land in the order they were made: whatever the store holds, after a
// crash too, is what the writes up to some point left, less those it refused.
// An ordinary write survives a crash of the application once it has landed,
// and a power cut never damages the store, but may take back the last writes:
// fine for values that are found again otherwise (a sync checkpoint is
// checked against the device). What nothing could bring back is written
// durably.
//
// A store may land an ordinary write (setString, setBool, setStringList,
// remove) after the call has returned, so that the caller never waits for the
// disk; reads answer the new value at once. A refusal it meets then reaches
// only the log, and reads answer the stored value again: enough for a
// remembered setting. A caller that must know that a write landed before it
// goes on awaits setStringQueued or removeQueued instead. A store that writes
// at the call (MemoryPreferences) throws FileSystemError there.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual bool containsKey(const QString &key) const = 0;
    virtual QStringList keys() const = 0;

    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Like setString, but on the disk before it returns, with every write made
    // before it, even across a power cut; a refusal throws FileSystemError.
    virtual void setStringDurably(const QString &key, const QString &value) { setString(key, value); }
    // Like setString, with a future that ends once the value has landed, with
    // the microseconds its write took in the store apart from this call, or
    // fails with FileSystemError. A store that writes on a thread of its own
    // ends it there: learn of its end with co_await, platform::whenFinished or
    // waitForFinished, never with a continuation (then, onFailed), which
    // Qt 6.4 can run with an empty promise when it is attached while the
    // future ends.
    // A write that has not begun when a newer one of its key comes is not
    // made on its own: its future ends with the newer one's, which then lands
    // together with every write made between the two (all of them, or none).
    virtual QFuture<qint64> setStringQueued(const QString &key, const QString &value);
    // The same for a removal.
    virtual QFuture<qint64> removeQueued(const QString &key);
};

// Preferences in one SQLite table (WAL journal). Every key is stored behind the
// fixed prefix "quaylet.". Every write is made on a thread and a connection
// of the store's own, folding of the journal included; the callers'
// connection only reads, so no write but setStringDurably waits for the disk.
// Calls may come from any thread.
class SqlitePreferences : public Preferences {
public:
    // Throws FileSystemError when the store cannot be opened.
    explicit SqlitePreferences(QString databasePath);
    // Finishes every write made before it.
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences &) = delete;
    SqlitePreferences &operator=(const SqlitePreferences &) = delete;

    static QString defaultPath(); // in the user's data folder

    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    bool containsKey(const QString &key) const override;
    QStringList keys() const override;

    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    void setStringDurably(const QString &key, const QString &value) override;
    QFuture<qint64> setStringQueued(const QString &key, const QString &value) override;
    QFuture<qint64> removeQueued(const QString &key) override;

private:
    std::optional<QString> readOf(const QString &key, int kind, const char *kindName) const;

    QString path_;
    std::unique_ptr<detail::PreferenceWriteQueue> writes_;
    sqlite3 *reader_ = nullptr;
};

// Preferences held in memory, for tests; writes can be made to fail.
class MemoryPreferences : public Preferences {
public:
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    bool containsKey(const QString &key) const override { return values_.contains(key); }
    QStringList keys() const override { return values_.keys(); }

    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void remove(const QString &key) override;
    void setStringDurably(const QString &key, const QString &value) override;

    void setRefuseWrites(bool refuse) { refuseWrites_ = refuse; }
    int writeCount() const { return writeCount_; }
    // The keys last written durably, and not overwritten by an ordinary write since.
    const QSet<QString> &durableKeys() const { return durableKeys_; }

private:
    void checkWritable(const QString &key);
    QMap<QString, QVariant> values_;
    QSet<QString> durableKeys_;
    bool refuseWrites_ = false;
    int writeCount_ = 0;
};

} // namespace platform
