#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

namespace quaylet {

// No shape of the wire nests deeper than a few levels; a deeper text is
// refused before its document grows.
inline constexpr int maxJsonNesting = 32;

// Reads bytes from outside (a peer's answer, a request body) as one JSON
// object. Malformed UTF-8 (unpaired surrogates included), malformed JSON, a
// text nested deeper than `maxNesting` objects and lists, and any other JSON
// value fail with a FormatError whose text begins with `what` ("The
// receiver's answer", "The request body"). The document is built whole, so
// keep it for texts whose size the caller has bounded.
nlohmann::ordered_json strictJsonObject(const QByteArray &bytes, const QString &what, int maxNesting = maxJsonNesting);

// Appends `text` as a JSON string, byte for byte as the JSON library writes
// it: most names need no escape and are copied as they are, which for lists
// of a hundred thousand names is several times faster than a document.
void appendJsonString(std::string &out, const QString &text);
void appendJsonString(QByteArray &out, const QString &text);
// The same for a text given as valid UTF-8.
void appendJsonString(QByteArray &out, QByteArrayView utf8);

} // namespace quaylet
