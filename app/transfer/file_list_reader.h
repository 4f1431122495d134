#pragma once

// Reading of request bodies shaped {..., "files": [{...}, ...]} value by value
// (nlohmann's SAX interface) instead of as a document: a document of such a
// text takes tens of times its size, while this keeps only the values of the
// keys asked for.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quaylet::detail {

// What one key of an object held, as far as decoding cares.
struct JsonField {
    enum class Kind {
        absent, // not given, or null
        text,
        number,     // a whole number once any fraction is dropped (toward zero)
        outOfRange, // a number that no 64-bit integer holds
        yes,        // the value true
        other,      // false, a list or an object
    };
    Kind kind = Kind::absent;
    QString text;
    qint64 number = 0;
};

// The fields of one object, in the order of the keys asked for. Reading one
// of another type, or a required one that is absent, throws FormatError
// naming its key after `where` ("A file's " for an entry, empty for the body).
class JsonFields {
public:
    JsonFields(std::span<const std::string_view> keys, const char *where);

    std::optional<QString> optionalText(int index) const;
    QString requiredText(int index) const;
    std::optional<qint64> optionalNumber(int index) const;
    qint64 requiredNumber(int index) const;
    bool isTrue(int index) const { return fields_[size_t(index)].kind == JsonField::Kind::yes; }

    // -1 for a key that is not asked for.
    int indexOf(std::string_view key) const;
    JsonField &at(int index) { return fields_[size_t(index)]; }
    const JsonField &at(int index) const { return fields_[size_t(index)]; }
    void clear();

private:
    [[noreturn]] void wrongType(int index, const char *expected) const;

    std::span<const std::string_view> keys_;
    const char *where_;
    std::vector<JsonField> fields_;
};

// What the reading hands on as it goes; each call may throw to stop it.
class FileListSink {
public:
    virtual ~FileListSink() = default;
    // The entries handed on so far no longer count: a "files" key starts,
    // again for a body that names it twice (the last one counts, as in a
    // document of the text).
    virtual void listStarts() = 0;
    // One entry, read whole.
    virtual void entryRead(JsonFields &entry) = 0;
    // The parser now holds `bytes` for its longest text so far, until the end.
    virtual void textRoom(qint64 bytes) = 0;
};

// The bytes of the text not yet read, each time a piece of it is let go.
using TextLeft = std::function<void(qint64 bytes)>;

// Reads the text in `pieces`, in order, as one JSON object with a "files"
// list of objects (absent or null: none), keeping the body's fields in `body`
// and handing each entry, in `entry`, to the sink. Each piece is let go as
// soon as the parser has passed it, so its memory is freed when no other copy
// of it is left. Throws FormatError for text that is not one JSON object
// (malformed UTF-8 included), that nests deeper than maxJsonNesting, or whose
// "files" is not a list of objects.
void readFileList(QList<QByteArray> pieces, JsonFields &body, JsonFields &entry, FileListSink &sink,
                  const TextLeft &left = {});

} // namespace quaylet::detail
