#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace quaylet {

// Reads bytes from outside (a peer's answer, a request body) as one JSON
// object. Malformed UTF-8 (unpaired surrogates included), malformed JSON and
// any other JSON value fail with a FormatError whose text begins with `what`
// ("The receiver's answer", "The request body").
nlohmann::ordered_json strictJsonObject(const QByteArray &bytes, const QString &what);

} // namespace quaylet
