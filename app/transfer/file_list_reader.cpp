#include "app/transfer/file_list_reader.h"

#include "app/transfer/json_object.h"
#include "platform/errors.h"

#include <cmath>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

namespace quaylet::detail {

JsonFields::JsonFields(std::span<const std::string_view> keys, const char *where)
    : keys_(keys), where_(where), fields_(keys.size()) {}

int JsonFields::indexOf(std::string_view key) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return int(i);
    }
    return -1;
}

void JsonFields::clear() {
    for (JsonField &field : fields_) field = JsonField();
}

void JsonFields::wrongType(int index, const char *expected) const {
    const std::string_view key = keys_[size_t(index)];
    throw platform::FormatError(QStringLiteral("%1\"%2\" must be %3")
                                    .arg(QString::fromUtf8(where_), QString::fromUtf8(key.data(), qsizetype(key.size())),
                                         QString::fromUtf8(expected)));
}

std::optional<QString> JsonFields::optionalText(int index) const {
    const JsonField &field = fields_[size_t(index)];
    if (field.kind == JsonField::Kind::absent) return std::nullopt;
    if (field.kind != JsonField::Kind::text) wrongType(index, "a text");
    return field.text;
}

QString JsonFields::requiredText(int index) const {
    std::optional<QString> value = optionalText(index);
    if (!value) wrongType(index, "a text");
    return *std::move(value);
}

std::optional<qint64> JsonFields::optionalNumber(int index) const {
    const JsonField &field = fields_[size_t(index)];
    switch (field.kind) {
    case JsonField::Kind::absent: return std::nullopt;
    case JsonField::Kind::number: return field.number;
    case JsonField::Kind::outOfRange: wrongType(index, "a number in range");
    default: wrongType(index, "a number");
    }
}

qint64 JsonFields::requiredNumber(int index) const {
    const std::optional<qint64> value = optionalNumber(index);
    if (!value) wrongType(index, "a number");
    return *value;
}

namespace {

using json = nlohmann::json;

JsonField numberField(qint64 value) {
    JsonField field;
    field.kind = JsonField::Kind::number;
    field.number = value;
    return field;
}

JsonField kindField(JsonField::Kind kind) {
    JsonField field;
    field.kind = kind;
    return field;
}

// Follows the events of the parser with a position: the body object (depth
// 1), its "files" list (2), an entry (3). Every other list or object is
// skipped whole, keeping nothing, once it is known not to be one of those.
class Reader {
public:
    Reader(JsonFields &body, JsonFields &entry, FileListSink &sink) : body_(body), entry_(entry), sink_(sink) {}

    bool notObject() const { return notObject_; }

    // The interface of nlohmann::json::sax_parse.
    bool null() { return scalar(JsonField()); }
    bool boolean(bool value) { return scalar(kindField(value ? JsonField::Kind::yes : JsonField::Kind::other)); }
    bool number_integer(json::number_integer_t value) { return scalar(numberField(value)); }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return scalar(kindField(JsonField::Kind::outOfRange));
        return scalar(numberField(qint64(value)));
    }
    bool number_float(json::number_float_t value, const json::string_t &) {
        const double whole = std::trunc(value);
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
            return scalar(kindField(JsonField::Kind::outOfRange));
        return scalar(numberField(qint64(whole)));
    }
    bool string(json::string_t &value) {
        noteText(value);
        JsonField field = kindField(JsonField::Kind::text);
        if (keeps()) {
            field.text = QString::fromStdString(value);
            // Text that is not ASCII leaves room behind when it is decoded.
            if (field.text.capacity() > field.text.size()) field.text.squeeze();
        }
        return scalar(std::move(field));
    }
    bool binary(json::binary_t &) { return scalar(kindField(JsonField::Kind::other)); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t &key) {
        noteText(key);
        if (skipping()) return true;
        if (depth_ == 1) bodyKey_ = key == "files" ? filesKey : body_.indexOf(key);
        if (depth_ == 3) entryKey_ = entry_.indexOf(key);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) {
        throw platform::FormatError(QStringLiteral("The request body is not valid JSON: ") +
                                    QString::fromUtf8(error.what()));
    }

private:
    static constexpr int filesKey = -2;

    bool skipping() const { return skipFrom_ >= 0; }
    // Whether the value that comes now is one whose text is kept.
    bool keeps() const {
        return !skipping() && ((depth_ == 1 && bodyKey_ >= 0) || (depth_ == 3 && entryKey_ >= 0));
    }

    [[noreturn]] static void filesNotAList() {
        throw platform::FormatError(QStringLiteral("\"files\" must be a list"));
    }
    [[noreturn]] static void entryNotAnObject() {
        throw platform::FormatError(QStringLiteral("Every entry of \"files\" must be an object"));
    }

    void noteText(const json::string_t &text) {
        if (qint64(text.capacity()) <= textRoom_) return;
        textRoom_ = qint64(text.capacity());
        sink_.textRoom(textRoom_);
    }

    bool scalar(JsonField field) {
        if (skipping()) return true;
        switch (depth_) {
        case 0:
            notObject_ = true;
            break;
        case 1:
            if (bodyKey_ == filesKey) {
                if (field.kind != JsonField::Kind::absent) filesNotAList();
                sink_.listStarts(); // null: no files
            } else if (bodyKey_ >= 0) {
                body_.at(bodyKey_) = std::move(field);
            }
            break;
        case 2:
            entryNotAnObject();
        default:
            if (entryKey_ >= 0) entry_.at(entryKey_) = std::move(field);
        }
        return true;
    }

    bool open(bool object) {
        // `depth_` counts the lists and objects around the one that starts.
        if (depth_ >= maxJsonNesting)
            throw platform::FormatError(QStringLiteral("The request body nests deeper than %1 levels.").arg(maxJsonNesting));
        const int at = depth_++;
        if (skipping()) return true;
        switch (at) {
        case 0:
            if (!object) {
                notObject_ = true;
                skipFrom_ = 0;
            }
            break;
        case 1:
            if (bodyKey_ == filesKey) {
                if (object) filesNotAList();
                sink_.listStarts();
            } else {
                if (bodyKey_ >= 0) body_.at(bodyKey_) = kindField(JsonField::Kind::other);
                skipFrom_ = 1;
            }
            break;
        case 2:
            if (!object) entryNotAnObject();
            entry_.clear();
            entryKey_ = -1;
            break;
        default:
            if (entryKey_ >= 0) entry_.at(entryKey_) = kindField(JsonField::Kind::other);
            skipFrom_ = 3;
        }
        return true;
    }

    bool close() {
        const int at = --depth_;
        if (skipping()) {
            if (at == skipFrom_) skipFrom_ = -1;
        } else if (at == 2) {
            sink_.entryRead(entry_);
        }
        return true;
    }

    JsonFields &body_;
    JsonFields &entry_;
    FileListSink &sink_;
    int depth_ = 0;
    int skipFrom_ = -1; // the depth at which the list or object being skipped began
    int bodyKey_ = -1;  // the field of the body key read last; -1: not kept
    int entryKey_ = -1;
    bool notObject_ = false;
    qint64 textRoom_ = 0;
};

// The text of a body as one run of characters over its pieces, for the
// parser's input. Each piece is let go once the parser has read past it.
class PieceWalk {
public:
    PieceWalk(QList<QByteArray> pieces, const TextLeft &left) : pieces_(std::move(pieces)), left_(left) {
        for (const QByteArray &piece : pieces_) leftBytes_ += piece.size();
    }

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char *;
        using reference = const char &;

        Iterator() = default;
        explicit Iterator(PieceWalk *walk) : walk_(walk) { walk_->enter(0, *this); }

        reference operator*() const { return *at_; }
        Iterator &operator++() {
            if (++at_ == pieceEnd_) walk_->pass(*this);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Every iterator at the end has no position.
        bool operator==(const Iterator &other) const { return at_ == other.at_; }

    private:
        friend class PieceWalk;
        PieceWalk *walk_ = nullptr;
        const char *at_ = nullptr;
        const char *pieceEnd_ = nullptr;
    };

    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

private:
    // Places `it` at the first byte of the first piece from `index` on that
    // has any, or at the end.
    void enter(qsizetype index, Iterator &it) {
        while (index < pieces_.size() && pieces_[index].isEmpty()) ++index;
        index_ = index;
        if (index == pieces_.size()) {
            it.at_ = it.pieceEnd_ = nullptr;
            return;
        }
        const QByteArray &piece = std::as_const(pieces_)[index];
        it.at_ = piece.constData();
        it.pieceEnd_ = it.at_ + piece.size();
    }

    void pass(Iterator &it) {
        leftBytes_ -= pieces_[index_].size();
        pieces_[index_] = QByteArray();
        enter(index_ + 1, it);
        if (left_) left_(leftBytes_);
    }

    QList<QByteArray> pieces_;
    const TextLeft &left_;
    qint64 leftBytes_ = 0;
    qsizetype index_ = 0;
};

} // namespace

void readFileList(QList<QByteArray> pieces, JsonFields &body, JsonFields &entry, FileListSink &sink,
                  const TextLeft &left) {
    Reader reader(body, entry, sink);
    PieceWalk text(std::move(pieces), left);
    // The parser checks every string for well-formed UTF-8 and refuses
    // escapes of unpaired surrogates, and in strict mode anything after the
    // value; a failure reaches parse_error, which throws.
    json::sax_parse(text.begin(), PieceWalk::end(), &reader, json::input_format_t::json, true);
    if (reader.notObject()) throw platform::FormatError(QStringLiteral("The request body is not a JSON object."));
}

} // namespace quaylet::detail
