#include "app/transfer/json_records.h"

#include "platform/errors.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace quaylet {

using nlohmann::ordered_json;

namespace {

// The shallow members of one object as they are read, each name once with
// its later value. The document's own insertion looks through every member
// before it for the name, which makes one object of many members cost their
// square; past a few members an index by name does that instead.
class Members {
public:
    void set(std::string name, ordered_json value) {
        auto &members = object_.get_ref<ordered_json::object_t &>();
        if (members.size() < searchedMembers) {
            for (auto &member : members) {
                if (member.first == name) {
                    member.second = std::move(value);
                    return;
                }
            }
            members.emplace_back(std::move(name), std::move(value));
            return;
        }
        if (positions_.empty()) {
            std::size_t position = 0;
            for (const auto &member : members) positions_.emplace(member.first, position++);
        }
        const auto [at, added] = positions_.try_emplace(name, members.size());
        if (added) members.emplace_back(std::move(name), std::move(value));
        else (members.begin() + std::ptrdiff_t(at->second))->second = std::move(value);
    }

    // The object read so far; this starts empty again.
    ordered_json take() {
        // Dropped rather than cleared: clearing keeps and wipes every bucket,
        // for each of the small records that may follow a large one.
        if (!positions_.empty()) positions_ = {};
        return std::exchange(object_, ordered_json::object());
    }

private:
    static constexpr std::size_t searchedMembers = 16;
    ordered_json object_ = ordered_json::object();
    std::unordered_map<std::string, std::size_t> positions_; // by name, once past searchedMembers
};

// Follows the parser's events with one role per open list or object, and
// keeps only the shallow members of the outer object and of the record
// being read.
class RecordsReader : public nlohmann::json_sax<ordered_json> {
public:
    RecordsReader(const QString &what, const std::string &listKey,
                  const std::function<void(ordered_json)> &onRecord, int maxNesting)
        : what_(what), listKey_(listKey), onRecord_(onRecord), maxNesting_(maxNesting) {}

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t &) override { return scalar(value); }
    bool string(string_t &value) override { return scalar(std::move(value)); }
    bool binary(binary_t &) override { return scalar(nullptr); } // JSON text has none

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &name) override {
        if (roles_.back() == Role::outer || roles_.back() == Role::record) key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) override {
        throw platform::FormatError(what_ + QStringLiteral(" is not valid JSON: ") + QString::fromUtf8(error.what()));
    }

    ordered_json outer() {
        if (!isObject_) throw platform::FormatError(what_ + QStringLiteral(" is not a JSON object."));
        return outer_.take();
    }

private:
    enum class Role { outer, list, record, skipped };

    bool scalar(ordered_json value) {
        if (roles_.empty()) return true; // a lone scalar: no object
        switch (roles_.back()) {
        case Role::outer: outer_.set(std::move(key_), std::move(value)); break;
        case Role::list: onRecord_(std::move(value)); break;
        case Role::record: record_.set(std::move(key_), std::move(value)); break;
        case Role::skipped: break;
        }
        return true;
    }

    bool open(bool isList) {
        if (int(roles_.size()) >= maxNesting_) {
            throw platform::FormatError(what_ + QStringLiteral(" nests deeper than %1 levels.").arg(maxNesting_));
        }
        ordered_json empty = isList ? ordered_json::array() : ordered_json::object();
        Role role = Role::skipped;
        if (roles_.empty()) {
            isObject_ = !isList;
            role = isList ? Role::skipped : Role::outer;
        } else {
            switch (roles_.back()) {
            case Role::outer:
                if (isList && key_ == listKey_) role = Role::list;
                outer_.set(std::move(key_), std::move(empty));
                break;
            case Role::list:
                if (isList) onRecord_(std::move(empty));
                else role = Role::record;
                break;
            case Role::record: record_.set(std::move(key_), std::move(empty)); break;
            case Role::skipped: break;
            }
        }
        roles_.push_back(role);
        return true;
    }

    bool close() {
        const Role ended = roles_.back();
        roles_.pop_back();
        if (ended == Role::record) onRecord_(record_.take());
        return true;
    }

    const QString &what_;
    const std::string &listKey_;
    const std::function<void(ordered_json)> &onRecord_;
    const int maxNesting_;
    std::vector<Role> roles_;
    bool isObject_ = false;
    std::string key_;
    Members outer_;
    Members record_;
};

} // namespace

ordered_json readJsonRecords(const QByteArray &bytes, const QString &what, const std::string &listKey,
                             const std::function<void(ordered_json record)> &onRecord, int maxNesting) {
    RecordsReader reader(what, listKey, onRecord, maxNesting);
    // The parser checks every string for well-formed UTF-8 and refuses escapes
    // of unpaired surrogates, as the whole-document reading does.
    ordered_json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader);
    return reader.outer();
}

} // namespace quaylet
