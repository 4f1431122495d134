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
// value of another kind than asked for throws FormatError; a write the store
// refuses throws FileSystemError. Each save writes only its own key.
//
// An ordinary write survives a crash of the application, and a power cut never
// damages the store, but may take back the last writes: fine for values that
// are found again otherwise (a sync checkpoint is checked against the device).
// What nothing could bring back is written durably.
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
    // Like setString, but on the disk before it returns, even across a power cut.
    virtual void setStringDurably(const QString &key, const QString &value) { setString(key, value); }
    // Like setString, but for a large value written often (a sync checkpoint):
    // a store that can writes it on a thread of its own, after the writes
    // queued before it, while the caller goes on. Reads answer the new value
    // at once. The future ends once the value is in the store, with the
    // microseconds its write took there apart from this call, or fails as
    // setString would have. A write that has not begun when a newer one of its
    // key comes is not made: its future ends with the newer one's.
    virtual QFuture<qint64> setStringQueued(const QString &key, const QString &value);
    // The same for a removal.
    virtual QFuture<qint64> removeQueued(const QString &key);
};

// Preferences in one SQLite table (WAL journal). Every key is stored behind the
// fixed prefix "quaylet.".
class SqlitePreferences : public Preferences {
public:
    explicit SqlitePreferences(QString databasePath);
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
    // On a thread and a connection of the store's own. Queued writes still
    // running when the store goes are finished first.
    QFuture<qint64> setStringQueued(const QString &key, const QString &value) override;
    QFuture<qint64> removeQueued(const QString &key) override;

private:
    std::optional<QString> readOf(const QString &key, int kind, const char *kindName) const;
    static int journalGrew(void *self, sqlite3 *db, const char *name, int pages);

    QString path_;
    sqlite3 *db_ = nullptr;
    std::unique_ptr<detail::PreferenceWriteQueue> queued_;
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
