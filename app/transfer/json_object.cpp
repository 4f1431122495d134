#include "app/transfer/json_object.h"

#include "platform/errors.h"

namespace quaylet {

nlohmann::ordered_json strictJsonObject(const QByteArray &bytes, const QString &what) {
    nlohmann::ordered_json value;
    try {
        // The parser checks every string for well-formed UTF-8 and refuses
        // escapes of unpaired surrogates, so nothing else needs to look.
        value = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception &error) {
        throw platform::FormatError(what + QStringLiteral(" is not valid JSON: ") + QString::fromUtf8(error.what()));
    }
    if (!value.is_object()) throw platform::FormatError(what + QStringLiteral(" is not a JSON object."));
    return value;
}

} // namespace quaylet
