/*
 * Reads outside bytes into one JSON object and writes JSON strings. strictJsonObject parses with a
 * callback that bounds nesting and turns the library's parse errors into FormatError.
 * appendJsonString copies UTF-8 between quotes when no byte needs an escape, and otherwise lets
 * the library write the string.
 */
#include "app/transfer/json_object.h"

#include "platform/errors.h"

#include <algorithm>
#include <string>

namespace quaylet {

nlohmann::ordered_json strictJsonObject(const QByteArray &bytes, const QString &what, int maxNesting) {
    using Event = nlohmann::ordered_json::parse_event_t;
    // `depth` counts the lists and objects around the one that starts.
    auto nestingBound = [&what, maxNesting](int depth, Event event, nlohmann::ordered_json &) {
        // The outer object starts at depth 0, so with maxNesting 32 a list or object opening at
        // depth 32, the 33rd level, is refused.
        if ((event == Event::object_start || event == Event::array_start) && depth >= maxNesting) {
            throw platform::FormatError(what + QStringLiteral(" nests deeper than %1 levels.").arg(maxNesting));
        }
        // Returning true keeps every value in the document.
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

namespace {

template <typename Text>
void appendUtf8JsonStringTo(Text &out, QByteArrayView utf8) {
    // Only a quote, a backslash or a control byte below 0x20 needs an escape; bytes of 0x80 and up
    // are copied unchanged.
    const bool plain = std::none_of(utf8.cbegin(), utf8.cend(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (!plain) {
        const std::string escaped = nlohmann::ordered_json(std::string(utf8.data(), size_t(utf8.size()))).dump();
        out.append(escaped.data(), escaped.size());
        return;
    }
    out += '"';
    out.append(utf8.data(), utf8.size());
    out += '"';
}

template <typename Text>
void appendJsonStringTo(Text &out, const QString &text) {
    appendUtf8JsonStringTo(out, text.toUtf8());
}

} // namespace

void appendJsonString(std::string &out, const QString &text) { appendJsonStringTo(out, text); }

void appendJsonString(QByteArray &out, const QString &text) { appendJsonStringTo(out, text); }

void appendJsonString(QByteArray &out, QByteArrayView utf8) { appendUtf8JsonStringTo(out, utf8); }

} // namespace quaylet
