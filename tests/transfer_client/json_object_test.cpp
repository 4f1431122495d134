/*
 * Checks strictJsonObject, which reads bytes as exactly one JSON object and otherwise throws
 * platform::FormatError with a message that begins with the caller's description of the text. The
 * first test feeds malformed UTF-8, escaped surrogates with no partner, texts that are not one
 * object, and trailing text, then checks that a valid object keeps its key order and joins an
 * escaped surrogate pair. The second test checks the nesting bound: maxJsonNesting levels pass,
 * one more fails, and an explicit third argument replaces the bound.
 */
#include "app/transfer/json_object.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

using namespace quaylet;

TEST(StrictJsonObject, RefusesAnythingButWellFormedUtf8JsonObjects) {
    // Each pair is a trace name and bytes that must be refused: bad UTF-8 (an invalid byte, an
    // overlong form, an encoded surrogate, a cut sequence), escaped surrogates with no partner,
    // and inputs that are not exactly one object.
    const std::pair<const char *, QByteArray> refused[] = {
        {"byte that is never UTF-8", "{\"a\":\"\xff\"}"},
        {"overlong slash", "{\"a\":\"\xc0\xaf\"}"},
        {"encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}"},
        {"escaped lone high surrogate", "{\"a\":\"\\ud800\"}"},
        {"escaped lone low surrogate", "{\"a\":\"\\udc00x\"}"},
        {"cut multi-byte sequence", "{\"a\":\"\xe6\x96\"}"},
        {"not JSON", "<html>"},
        {"empty", ""},
        {"array", "[1]"},
        {"text", "\"x\""},
        {"trailing garbage", "{} x"},
    };
    for (const auto &[name, bytes] : refused) {
        SCOPED_TRACE(name);
        try {
            strictJsonObject(bytes, QStringLiteral("The receiver's answer"));
            ADD_FAILURE() << "accepted";
        } catch (const platform::FormatError &error) {
            // Only the prefix is checked, so the wording after "is not" may differ from case to
            // case while each message still names what was read.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("The receiver's answer is not "))) << error.what();
        }
    }
    // The raw multi-byte text must pass through unchanged, and the escaped surrogate pair must
    // come back as one four-byte UTF-8 sequence.
    const auto accepted = strictJsonObject("{\"name\":\"\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \\ud83d\\ude00\",\"b\":1}",
                                           QStringLiteral("x"));
    EXPECT_EQ(accepted["name"].get<std::string>(), "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xf0\x9f\x98\x80");
    EXPECT_EQ(accepted.begin().key(), "name"); // keys keep their order
}

TEST(StrictJsonObject, RefusesTextsNestedDeeperThanTheBound) {
    // With L levels the text is an object holding L-1 nested arrays; for example, L = 3 gives
    // {"a":[[]]}.
    auto nested = [](int levels) {
        // The outer object is the first level.
        return QByteArray("{\"a\":") + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + '}';
    };
    EXPECT_NO_THROW(strictJsonObject(nested(maxJsonNesting), QStringLiteral("x")));
    // Both one past the bound and a million levels must fail with the same message, and that
    // message names 32 levels.
    for (int levels : {maxJsonNesting + 1, 1'000'000}) {
        SCOPED_TRACE(levels);
        try {
            strictJsonObject(nested(levels), QStringLiteral("The request body"));
            ADD_FAILURE() << "accepted";
        } catch (const platform::FormatError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("The request body nests deeper than 32 levels."));
        }
    }
    // {"a":[[{}]]} is four levels deep (object, two arrays, inner object), so a bound of 4 accepts
    // it and a bound of 3 refuses it.
    EXPECT_NO_THROW(strictJsonObject("{\"a\":[[{}]]}", QStringLiteral("x"), 4));
    EXPECT_THROW(strictJsonObject("{\"a\":[[{}]]}", QStringLiteral("x"), 3), platform::FormatError);
}
