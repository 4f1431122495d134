#include "app/transfer/json_object.h"

#include "platform/errors.h"

namespace quaylet {

nlohmann::ordered_json strictJsonObject(const QByteArray &bytes, const QString &what, int maxNesting) {
    using Event = nlohmann::ordered_json::parse_event_t;
    // `depth` counts the lists and objects around the one that starts.
    auto nestingBound = [&what, maxNesting](int depth, Event event, nlohmann::ordered_json &) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= maxNesting) {
            throw platform::FormatError(what + QStringLiteral(" nests deeper than %1 levels.").arg(maxNesting));
        }
        return true;
    };
    nlohmann::ordered_json value;
    try {
        // The parser checks every string for well-formed UTF-8 and refuses
        // escapes of unpaired surrogates, so nothing else needs to look.
        value = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nestingBound);
    } catch (const nlohmann::json::exception &error) {
        throw platform::FormatError(what + QStringLiteral(" is not valid JSON: ") + QString::fromUtf8(error.what()));
    }
    if (!value.is_object()) throw platform::FormatError(what + QStringLiteral(" is not a JSON object."));
    return value;
}

} // namespace quaylet
