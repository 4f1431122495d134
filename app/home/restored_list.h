#pragma once

#include <QString>
#include <optional>

namespace platform {
class Preferences;
}

namespace quaylet::detail {

// A list the home screen keeps whole under one preference key and reads back
// once at start-up ("saved_peers", "sync_configs"). Nothing is written before
// the stored text was read, so a save made early cannot overwrite a list that
// was never restored. Text that was read but is not the list is copied once to
// a backup key by the next write, and saves go on normally from then on; a
// store that could not be read at all holds writes back.
class RestoredList {
public:
    RestoredList(QString key, QString backupKey) : key_(std::move(key)), backupKey_(std::move(backupKey)) {}

    const QString &key() const { return key_; }
    const QString &backupKey() const { return backupKey_; }

    // The stored text, none when the key is absent. A store that cannot be
    // read throws (and is remembered); a value of another kind counts as
    // unreadable text and throws a format error.
    std::optional<QString> read(const platform::Preferences &preferences);
    // What read() gave is the list (or nothing was stored).
    void markRestored() { state_ = State::restored; }
    // What read() gave is not the list.
    void markUnreadable(QString text);

    bool mayWrite() const { return state_ == State::restored || state_ == State::unreadable; }
    // The last read failed in the store itself: worth trying again before a write.
    bool readFailed() const { return state_ == State::readFailed; }

    // Stores `text` under the key, durably (nothing could rebuild these lists);
    // an unreadable text goes to the backup key first. Only when mayWrite().
    // Throws what the store throws.
    void write(platform::Preferences &preferences, const QString &text);

private:
    enum class State { notRead, readFailed, unreadable, restored };

    QString key_;
    QString backupKey_;
    State state_ = State::notRead;
    QString unreadableText_;
};

} // namespace quaylet::detail
