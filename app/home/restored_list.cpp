#include "app/home/restored_list.h"

#include "platform/errors.h"
#include "platform/preferences.h"

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

// The text form of a value stored as another kind than text, so that it can
// be kept in the backup key like any other unreadable value.
std::optional<QString> textOfOtherKind(const platform::Preferences &preferences, const QString &key) {
    try {
        if (const auto list = preferences.getStringList(key)) {
            auto json = nlohmann::ordered_json::array();
            for (const QString &entry : *list) json.push_back(entry.toStdString());
            return QString::fromStdString(json.dump());
        }
    } catch (const platform::FormatError &) {
    }
    const auto flag = preferences.getBool(key);
    if (!flag) return std::nullopt;
    return QString::fromLatin1(*flag ? "true" : "false");
}

} // namespace

std::optional<QString> RestoredList::read(const platform::Preferences &preferences) {
    try {
        return preferences.getString(key_);
    } catch (const platform::FormatError &) {
        // The value is there but is no text: unreadable, not a store failure.
        std::optional<QString> other;
        try {
            other = textOfOtherKind(preferences, key_);
        } catch (...) {
        }
        if (!other) {
            state_ = State::readFailed;
            throw;
        }
        markUnreadable(*other);
        throw;
    } catch (...) {
        state_ = State::readFailed;
        throw;
    }
}

void RestoredList::markUnreadable(QString text) {
    state_ = State::unreadable;
    unreadableText_ = std::move(text);
}

void RestoredList::write(platform::Preferences &preferences, const QString &text) {
    if (!mayWrite()) throw platform::StateError(QStringLiteral("%1 was not read back yet").arg(key_));
    if (state_ == State::unreadable) {
        preferences.setStringDurably(backupKey_, unreadableText_);
        state_ = State::restored;
        unreadableText_.clear();
    }
    preferences.setStringDurably(key_, text);
}

} // namespace quaylet::detail
