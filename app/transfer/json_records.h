#pragma once

#include "app/transfer/json_object.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quaylet {

// Reads a JSON object that carries one list of records among its members (a
// session's "uploadUrls", its status's "files") without building a document
// of the text. Each element of the list under `listKey` goes to `onRecord` as
// soon as it ends, shallow: an object keeps its scalar members, and a nested
// list or object stands as an empty one of its kind. What the reading holds
// therefore follows what the caller keeps of the records, never the size or
// shape of the text. Answers the object's own members, shallow the same way
// (the list among them as an empty list). A member named twice keeps its
// later value; the records of both lists are handed over.
//
// Refuses what strictJsonObject refuses, with the same texts: malformed UTF-8
// or JSON, a text nested deeper than `maxNesting`, anything but an object.
// A failure thrown by `onRecord` ends the reading and reaches the caller.
nlohmann::ordered_json readJsonRecords(const QByteArray &bytes, const QString &what, const std::string &listKey,
                                       const std::function<void(nlohmann::ordered_json record)> &onRecord,
                                       int maxNesting = maxJsonNesting);

} // namespace quaylet
