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
    try {
        read();
    } catch (const platform::FormatError &error) {
        return error.message();
    }
    return QStringLiteral("<accepted>");
}

QByteArray nested(int levels) {
    return QByteArray("{\"files\":") + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + '}';
}

TEST(JsonRecords, HandsOverShallowRecordsAndMembers) {
    QList<ordered_json> records;
    const ordered_json outer = readJsonRecords(
        R"({"sessionId":"s","files":[{"fileId":"a","n":1.5,"deep":{"x":[1,{"y":2}]},"list":[3]},5,[6,[7]],{"fileId":"b","fileId":"c"}],"other":{"files":[{"fileId":"z"}]}})",
        QStringLiteral("x"), "files", [&](ordered_json record) { records.append(std::move(record)); });
    EXPECT_EQ(outer.dump(), R"({"sessionId":"s","files":[],"other":{}})");
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].dump(), R"({"fileId":"a","n":1.5,"deep":{},"list":[]})");
    EXPECT_EQ(records[1].dump(), "5");
    EXPECT_EQ(records[2].dump(), "[]");
    EXPECT_EQ(records[3].dump(), R"({"fileId":"c"})"); // a member named twice keeps its later value
}

TEST(JsonRecords, RefusesWhatTheWholeDocumentReadingRefusesWithItsTexts) {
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
        ASSERT_NE(expected, QStringLiteral("<accepted>"));
        EXPECT_EQ(failureOf([&] { readJsonRecords(bytes, what, "files", [](ordered_json) {}); }), expected);
    }
    EXPECT_EQ(failureOf([&] { readJsonRecords(nested(maxJsonNesting), what, "files", [](ordered_json) {}); }),
              QStringLiteral("<accepted>"));
}

TEST(JsonRecords, ARefusedRecordEndsTheReading) {
    int seen = 0;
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
