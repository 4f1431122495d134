// The sanitising rules decide what a peer's names can do to this file system,
// so the hostile cases matter more than the friendly ones.
#include "app/transfer/received_files.h"
#include "tests/support/test_support.h"

using namespace quaylet;

namespace {

struct FileNameCase {
    const char *label;
    QString input;
    QString expected;
};

struct RelativePathCase {
    const char *label;
    std::optional<QString> path;
    std::optional<QString> folder;
    std::optional<QString> fallbackName;
    QString expected;
};

bool holdsDotSegment(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.contains(".") || segments.contains("..") || segments.contains("");
}

} // namespace

TEST(SafeFileName, ReplacesEveryUnitOutsideTheAllowedSetAndTrimsSpaces) {
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".bin");
    const FileNameCase cases[] = {
        {"leading and trailing spaces", QStringLiteral("  report 2024.pdf "), QStringLiteral("report 2024.pdf")},
        {"separators and colon", QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
        {"precomposed accents", QStringLiteral("r\u00e9sum\u00e9.pdf"), QStringLiteral("r_sum_.pdf")},
        {"decomposed accent is its own unit", QStringLiteral("e\u0301.txt"), QStringLiteral("e_.txt")},
        {"emoji outside the BMP is two units", QStringLiteral("\U0001F600"), QStringLiteral("__")},
        {"three dots stay", QStringLiteral("..."), QStringLiteral("...")},
        {"dot-dot stays (the path rule drops it)", QStringLiteral(".."), QStringLiteral("..")},
        {"backslash", QStringLiteral("..\\..\\boot.ini"), QStringLiteral(".._.._boot.ini")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_b")},
        {"tab and newline become underscores, not trimmed", QStringLiteral("\tx\n"), QStringLiteral("_x_")},
        {"only spaces", QStringLiteral("   "), QString()},
        {"empty", QString(), QString()},
        {"CJK", QStringLiteral("\u6587\u4ef6.txt"), QStringLiteral("__.txt")},
        {"allowed set passes unchanged", QStringLiteral("Az09._ -"), QStringLiteral("Az09._ -")},
        {"no length limit", longName, longName},
        {"shell metacharacters", QStringLiteral("$(rm -rf ~);`x`|&>"), QStringLiteral("__rm -rf ____x____")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(safeFileName(c.input), c.expected) << c.label;
    }
}

TEST(SafeRelativePath, KeepsEveryPeerPathInsideTheRoot) {
    const std::nullopt_t none = std::nullopt;
    const RelativePathCase cases[] = {
        {"climbing out", QStringLiteral("../etc/passwd"), QStringLiteral("Bob"), QStringLiteral("x"), QStringLiteral("Bob/etc/passwd")},
        {"backslashes and doubled slashes, folder ..", QStringLiteral("a\\b//c"), QStringLiteral(".."), none, QStringLiteral("a/b/c")},
        {"only a slash falls back", QStringLiteral("/"), QStringLiteral("Bob"), QStringLiteral("??"), QStringLiteral("Bob/__")},
        {"everything absent", none, none, none, QStringLiteral("file")},
        {"folder that sanitises to empty is left out", QStringLiteral("a.jpg"), QStringLiteral("  "), none, QStringLiteral("a.jpg")},
        {"absolute path", QStringLiteral("/etc/shadow"), none, none, QStringLiteral("etc/shadow")},
        {"windows absolute path", QStringLiteral("C:\\Windows\\win.ini"), none, none, QStringLiteral("C_/Windows/win.ini")},
        {"dot segments everywhere", QStringLiteral("./a/./../b/.."), QStringLiteral("."), none, QStringLiteral("a/b")},
        {"folder with a slash becomes one segment", QStringLiteral("x"), QStringLiteral("../Bob/.."), none, QStringLiteral(".._Bob_../x")},
        {"fallback used only when no segment is left", QStringLiteral("../.."), QStringLiteral("Bob"), QStringLiteral("p.jpg"), QStringLiteral("Bob/p.jpg")},
        {"fallback with a slash stays one segment", QString(), none, QStringLiteral("a/b"), QStringLiteral("a_b")},
        {"fallback of dot-dot cannot name the parent", QString(), QStringLiteral("Bob"), QStringLiteral(".."), QStringLiteral("Bob/file")},
        {"fallback of one dot", QString(), none, QStringLiteral("."), QStringLiteral("file")},
        {"segments of spaces vanish", QStringLiteral("a/   /b"), none, none, QStringLiteral("a/b")},
        {"NUL inside a segment", QStringLiteral("a/") + QChar(0) + QStringLiteral("/b"), none, none, QStringLiteral("a/_/b")},
        {"unicode folder", QStringLiteral("x.jpg"), QStringLiteral("J\u00f6rg's Phone"), none, QStringLiteral("J_rg_s Phone/x.jpg")},
        {"emoji segment", QStringLiteral("\U0001F4F7/pic.jpg"), none, none, QStringLiteral("__/pic.jpg")},
    };
    for (const auto &c : cases) {
        const QString result = safeRelativePath(c.path, c.folder, c.fallbackName);
        EXPECT_EQ(result, c.expected) << c.label;
        EXPECT_FALSE(result.startsWith('/')) << c.label;
        EXPECT_FALSE(holdsDotSegment(result)) << c.label;
    }
}

TEST(ReceiptPaths, TargetAndPartFileNames) {
    const QString target = targetFilePath("/r", "Bob/a.jpg", "a.jpg");
    EXPECT_EQ(target, "/r/Bob/a.jpg");
    EXPECT_EQ(targetFilePath("/r", QString(), "a.jpg"), "/r/a.jpg");

    const struct {
        std::optional<qint64> modified;
        QString expected;
    } parts[] = {
        {5, "/r/Bob/a.jpg.5.part"},
        {-5, "/r/Bob/a.jpg.-5.part"},
        {0, "/r/Bob/a.jpg.0.part"},
        {1'700'000'000'123, "/r/Bob/a.jpg.1700000000123.part"},
        {std::nullopt, "/r/Bob/a.jpg.part"},
    };
    for (const auto &p : parts) EXPECT_EQ(partFilePath(target, p.modified), p.expected);
}
