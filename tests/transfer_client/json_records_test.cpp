/*
 * Checks readJsonRecords, which reads a JSON object under the same rules as strictJsonObject,
 * hands each element of one named top-level array to a callback, and returns the outer object with
 * that array emptied. The tests show that only elements directly under the named member are handed
 * over. Objects and arrays below that level, in a record or in the outer object, come back empty.
 * A repeated member keeps its first place with its later value, even in objects of a hundred
 * thousand members. Every refusal carries the strict reader's exact message, and a throw from the
 * callback ends the reading.
 */
#include "app/transfer/json_object.h"
#include "app/transfer/json_records.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

using namespace quaylet;
using nlohmann::ordered_json;

namespace {

// The failure text of a reading, or "<accepted>".
template <typename Read>
QString failureOf(Read read) {
    // Only FormatError is caught; any other exception escapes and fails the test.
    try {
        read();
    } catch (const platform::FormatError &error) {
        return error.message();
    }
    return QStringLiteral("<accepted>");
}

// Same shape as the strict reader's test, but the nesting sits inside the streamed "files" array;
// for example, 2 levels give {"files":[]}.
QByteArray nested(int levels) {
    return QByteArray("{\"files\":") + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + '}';
}

TEST(JsonRecords, HandsOverShallowRecordsAndMembers) {
    QList<ordered_json> records;
    // "files" holds four records: an object, a number, an array and an object with a repeated key.
    // The "files" inside "other" is not the top-level member, so it is never streamed.
    const ordered_json outer = readJsonRecords(
        R"({"sessionId":"s","files":[{"fileId":"a","n":1.5,"deep":{"x":[1,{"y":2}]},"list":[3]},5,[6,[7]],{"fileId":"b","fileId":"c"}],"other":{"files":[{"fileId":"z"}]}})",
        QStringLiteral("x"), "files", [&](ordered_json record) { records.append(std::move(record)); });
    // Containers are emptied rather than dropped, so "files" stays as [] and "other" stays as {}
    // in their places.
    EXPECT_EQ(outer.dump(), R"({"sessionId":"s","files":[],"other":{}})");
    ASSERT_EQ(records.size(), 4);
    // Inside a record only scalars keep their values; "deep" and "list" keep their places but lose
    // their contents.
    EXPECT_EQ(records[0].dump(), R"({"fileId":"a","n":1.5,"deep":{},"list":[]})");
    EXPECT_EQ(records[1].dump(), "5");
    EXPECT_EQ(records[2].dump(), "[]");
    EXPECT_EQ(records[3].dump(), R"({"fileId":"c"})"); // a member named twice keeps its later value
}

// An answer within its cap can hold one object of about a hundred thousand
// members, in the outer object or in a record. Each is kept at its first place
// with its later value, whether the name comes again among the first few
// members or far after them.
TEST(JsonRecords, AnObjectOfAHundredThousandMembersIsReadWhole) {
    constexpr int members = 100'000;
    const auto many = [](const char *prefix) {
        QByteArray text;
        for (int i = 0; i < members; ++i) {
            text += '"' + QByteArray(prefix) + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
        }
        return text;
    };
    // The first record names k3 again near its start and k70000 far in. A small record follows it,
    // and the outer object names sessionId again and ends with m99999 repeated.
    const QByteArray text = R"({"sessionId":"s","files":[{)" + many("k") +
                            R"("k3":"later","k70000":"later"},{"fileId":"b","fileId":"c"}],)" + many("m") +
                            R"("sessionId":"t","m99999":"later"})";
    QList<ordered_json> records;
    const ordered_json outer =
        readJsonRecords(text, QStringLiteral("x"), "files", [&](ordered_json record) { records.append(std::move(record)); });

    using Member = std::pair<const std::string, ordered_json>;
    // The members in their order, by position.
    const auto &outerMembers = outer.get_ref<const ordered_json::object_t &>();
    // The outer object has m0..m99999 plus sessionId and files, which is 100,002 members, and the
    // later "t" has replaced "s" in first place.
    ASSERT_EQ(outerMembers.size(), std::size_t(members) + 2);
    EXPECT_EQ(outerMembers.front(), Member("sessionId", "t"));
    EXPECT_EQ(outerMembers.begin()[1], Member("files", ordered_json::array()));
    EXPECT_EQ(outer.at("m12345"), 12345);
    EXPECT_EQ(outerMembers.back(), Member("m99999", "later"));

    ASSERT_EQ(records.size(), 2);
    const auto &recordMembers = records[0].get_ref<const ordered_json::object_t &>();
    ASSERT_EQ(recordMembers.size(), std::size_t(members));
    // k3 stays at index 3 and k70000 at index 70000, although both are named again after k99999.
    EXPECT_EQ(recordMembers.begin()[3], Member("k3", "later"));
    EXPECT_EQ(recordMembers.begin()[70000], Member("k70000", "later"));
    EXPECT_EQ(recordMembers.back(), Member("k99999", 99999));
    EXPECT_EQ(records[1].dump(), R"({"fileId":"c"})") << "a small record after a large one starts empty";
}

TEST(JsonRecords, RefusesWhatTheWholeDocumentReadingRefusesWithItsTexts) {
    // Each case is compared with strictJsonObject's own message rather than a fixed text, so the
    // two readers must fail alike, including "cut short", which breaks off inside the streamed
    // array.
    const std::pair<const char *, QByteArray> refused[] = {
        {"byte that is never UTF-8", "{\"files\":[{\"fileId\":\"\xff\"}]}"},
        {"escaped lone surrogate", "{\"a\":\"\\ud800\"}"},
        {"not JSON", "<html>"},
        {"empty", ""},
        {"cut short", "{\"files\":[{\"fileId\":\"a\"}"},
        {"array", "[{\"fileId\":\"a\"}]"},
        {"text", "\"x\""},
        {"trailing garbage", "{} x"},
        {"one level too deep", nested(maxJsonNesting + 1)},
        {"a million levels deep", nested(1'000'000)},
    };
    const QString what = QStringLiteral("The receiver's answer");
    for (const auto &[name, bytes] : refused) {
        SCOPED_TRACE(name);
        const QString expected = failureOf([&] { strictJsonObject(bytes, what); });
        // Without this guard, a case the strict reader accepted would compare "<accepted>" with
        // "<accepted>" and prove nothing.
        ASSERT_NE(expected, QStringLiteral("<accepted>"));
        EXPECT_EQ(failureOf([&] { readJsonRecords(bytes, what, "files", [](ordered_json) {}); }), expected);
    }
    // Nesting of exactly the bound still passes when its deepest part sits inside the streamed
    // array.
    EXPECT_EQ(failureOf([&] { readJsonRecords(nested(maxJsonNesting), what, "files", [](ordered_json) {}); }),
              QStringLiteral("<accepted>"));
}

TEST(JsonRecords, ARefusedRecordEndsTheReading) {
    int seen = 0;
    // The callback throws on the second record, so seen ending at 2 shows that the third record is
    // never handed over and that the callback's own message reaches the caller.
    const QString failure = failureOf([&] {
        readJsonRecords(R"({"files":[1,2,3]})", QStringLiteral("x"), "files", [&](const ordered_json &record) {
            ++seen;
            if (record == 2) throw platform::FormatError(QStringLiteral("no twos"));
        });
    });
    EXPECT_EQ(failure, QStringLiteral("no twos"));
    EXPECT_EQ(seen, 2);
}

} // namespace
