// The sanitising rules decide what a peer's names can do to this file system,
// so the hostile cases matter more than the friendly ones.
#include "app/transfer/received_files.h"
#include "tests/support/test_support.h"

using namespace quaylet;

namespace {

// A label is printed with each failed expectation, so the table shows which case broke.
struct FileNameCase {
    const char *label;
    QString input;
    QString expected;
};

// Each absent optional is passed to safeRelativePath as std::nullopt, not as an empty string.
struct RelativePathCase {
    const char *label;
    std::optional<QString> path;
    std::optional<QString> folder;
    std::optional<QString> fallbackName;
    QString expected;
};

// Splits on '/', so an empty segment marks a leading, trailing or doubled slash; for example
// "a//b" gives "a", "", "b" and returns true.
bool holdsDotSegment(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.contains(".") || segments.contains("..") || segments.contains("");
}

} // namespace

TEST(SafeFileName, ReplacesOnlyWhatIsUnsafeAndKeepsEveryScript) {
    // 304 characters, longer than many file systems allow, checks that safeFileName leaves cutting
    // to fitName.
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".bin");
    // Each lone surrogate is one invalid UTF-16 unit and must become a single underscore.
    const QString loneHigh(QChar(0xD83D)), loneLow(QChar(0xDE00));
    const FileNameCase cases[] = {
        {"leading and trailing spaces", QStringLiteral("  report 2024.pdf "), QStringLiteral("report 2024.pdf")},
        {"separators and colon", QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
        {"backslash", QStringLiteral("..\\..\\boot.ini"), QStringLiteral(".._.._boot.ini")},
        {"every character a removable drive refuses", QStringLiteral("a:b*c?d\"e<f>g|h"), QStringLiteral("a_b_c_d_e_f_g_h")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_b")},
        {"tab and newline become underscores, not trimmed", QStringLiteral("\tx\n"), QStringLiteral("_x_")},
        {"DEL and C1 controls", QStringLiteral("a\u007Fb\u0085c\u009Fd"), QStringLiteral("a_b_c_d")},
        {"right-to-left override cannot disguise an extension", QStringLiteral("photo\u202Egpj.exe"),
         QStringLiteral("photo_gpj.exe")},
        {"every bidirectional control", QStringLiteral("\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069x"),
         QStringLiteral("_________x")},
        {"unpaired surrogates", QStringLiteral("a") + loneHigh + QStringLiteral("b") + loneLow + QStringLiteral("c") + loneHigh,
         QStringLiteral("a_b_c_")},
        {"Cyrillic", QStringLiteral("\u043E\u0442\u0447\u0451\u0442.txt"), QStringLiteral("\u043E\u0442\u0447\u0451\u0442.txt")},
        {"CJK", QStringLiteral("\u6587\u4ef6.txt"), QStringLiteral("\u6587\u4ef6.txt")},
        {"Arabic", QStringLiteral("\u062A\u0642\u0631\u064A\u0631.pdf"), QStringLiteral("\u062A\u0642\u0631\u064A\u0631.pdf")},
        {"Devanagari with combining signs", QStringLiteral("\u0930\u093F\u092A\u094B\u0930\u094D\u091F.pdf"),
         QStringLiteral("\u0930\u093F\u092A\u094B\u0930\u094D\u091F.pdf")},
        {"emoji outside the BMP", QStringLiteral("\U0001F600 party.jpg"), QStringLiteral("\U0001F600 party.jpg")},
        {"precomposed accents", QStringLiteral("r\u00e9sum\u00e9.pdf"), QStringLiteral("r\u00e9sum\u00e9.pdf")},
        {"decomposed accent stays decomposed", QStringLiteral("e\u0301.txt"), QStringLiteral("e\u0301.txt")},
        {"Unicode spaces at the ends go, inside they stay", QStringLiteral("\u3000a\u00A0b\u3000"), QStringLiteral("a\u00A0b")},
        {"three dots stay", QStringLiteral("..."), QStringLiteral("...")},
        {"dot-dot stays (the path rule drops it)", QStringLiteral(".."), QStringLiteral("..")},
        {"dots and spaces", QStringLiteral(" . . "), QStringLiteral(". .")},
        {"only spaces", QStringLiteral("   "), QString()},
        {"empty", QString(), QString()},
        {"no length limit", longName, longName},
        {"shell metacharacters are only text", QStringLiteral("$(rm -rf ~);`x`|&>"), QStringLiteral("$(rm -rf ~);`x`_&_")},
    };
    // Cases are independent; safeFileName is called on each input alone.
    for (const auto &c : cases) {
        EXPECT_EQ(safeFileName(c.input), c.expected) << c.label;
    }
}

// The second "a.txt" becomes "(3)" because "a (2).txt" appears later in the list, so numbers taken
// anywhere in the input are avoided, not only earlier ones.
TEST(DistinctRelativePaths, LaterEntriesOfOnePathGetTheNextFreeNumber) {
    const struct {
        const char *label;
        QStringList paths;
        QStringList expected;
    } cases[] = {
        {"distinct paths stay", {"Bob/a.jpg", "Bob/b.jpg"}, {"Bob/a.jpg", "Bob/b.jpg"}},
        {"three of one name", {"Bob/IMG.JPG", "Bob/IMG.JPG", "Bob/IMG.JPG"}, {"Bob/IMG.JPG", "Bob/IMG (2).JPG", "Bob/IMG (3).JPG"}},
        {"a number an entry already has is skipped", {"a.txt", "a.txt", "a (2).txt"}, {"a.txt", "a (3).txt", "a (2).txt"}},
        {"the stem ends at the last dot", {"x/p.tar.gz", "x/p.tar.gz"}, {"x/p.tar.gz", "x/p.tar (2).gz"}},
        {"a leading dot is no extension", {".profile", ".profile"}, {".profile", ".profile (2)"}},
        {"past twenty", QStringList(22, QStringLiteral("n")), [] {
             // Builds "n", "n (2)" up to "n (22)", one per input, to show that numbering keeps
             // going past 20.
             QStringList names{QStringLiteral("n")};
             for (int i = 2; i <= 22; ++i) names.append(QStringLiteral("n (%1)").arg(i));
             return names;
         }()},
    };
    for (const auto &c : cases) EXPECT_EQ(distinctRelativePaths(c.paths), c.expected) << c.label;
}

TEST(FitName, CutsAtACharacterKeepingTheExtensionAndTheNumber) {
    const QString e = QStringLiteral("e\u0301"); // e and a combining accent: one character, three bytes
    const struct {
        const char *label;
        QString name;
        // Budgets are in UTF-8 bytes, e.g. "holiday at sea (12).jpg" at 18: " (12).jpg" takes 9,
        // leaving "holiday a" at 9; each U+0436 is 2 bytes, so 9 minus ".txt" leaves room for two.
        qsizetype maxBytes;
        QString expected;
    } cases[] = {
        {"fits", QStringLiteral("photo.jpg"), 9, QStringLiteral("photo.jpg")},
        {"stem cut, extension kept", QStringLiteral("holiday.jpeg"), 10, QStringLiteral("holid.jpeg")},
        {"number kept", QStringLiteral("holiday at sea (12).jpg"), 18, QStringLiteral("holiday a (12).jpg")},
        {"no extension", QStringLiteral("README-and-more"), 6, QStringLiteral("README")},
        {"two-byte letters end whole", QStringLiteral("\u0436\u0436\u0436\u0436.txt"), 9, QStringLiteral("\u0436\u0436.txt")},
        {"three-byte letters end whole", QStringLiteral("\u5b57\u5b57\u5b57.txt"), 10, QStringLiteral("\u5b57\u5b57.txt")},
        {"an accent stays with its letter", e + e + e + QStringLiteral(".txt"), 9, e + QStringLiteral(".txt")},
        {"an emoji is never split", QStringLiteral("\U0001F4F7\U0001F4F7.png"), 9, QStringLiteral("\U0001F4F7.png")},
        {"a character longer than the room is cut between code points", QStringLiteral("e") +
             QString(200, QChar(0x0301)) + QStringLiteral(".txt"), 40, QStringLiteral("e") + QString(17, QChar(0x0301)) +
             QStringLiteral(".txt")},
        {"an overlong extension is cut as the rest", QStringLiteral("a.") + QString(20, QLatin1Char('x')), 10,
         QStringLiteral("a.xxxxxxxx")},
    };
    // In the combining-mark case, "e" plus 17 accents of 2 bytes each and ".txt" make 39 bytes,
    // and an 18th accent would reach 41, past 40.
    for (const auto &c : cases) {
        const QString fitted = fitName(c.name, c.maxBytes);
        EXPECT_EQ(fitted, c.expected) << c.label;
        // Checks the byte bound directly, so it holds even where an expected value might be wrong.
        EXPECT_LE(fitted.toUtf8().size(), c.maxBytes) << c.label;
    }
}

TEST(ReceivedRelativePaths, EveryNameFitsBesideItsPartSuffixAndNamesCutAlikeStayDistinct) {
    // The 300-byte folder segment comes back cut to 255 bytes, as the expected folder shows.
    const QString longFolder(300, QLatin1Char('d'));
    const QString stem(250, QLatin1Char('n'));
    // The two long names differ only in the digit after 250 'n', which the cut removes.
    const QStringList paths{QStringLiteral("Bob/") + longFolder + QStringLiteral("/") + stem + QStringLiteral("1.jpg"),
                            QStringLiteral("Bob/") + longFolder + QStringLiteral("/") + stem + QStringLiteral("2.jpg"),
                            QStringLiteral("Bob/short.jpg")};
    // Both long entries carry the same modified time, so their part suffixes are the same length.
    const QList<std::optional<qint64>> times{1'600'000'000'123, 1'600'000'000'123, std::nullopt};
    const QStringList mapped = receivedRelativePaths(paths, times);
    const QString folder = QStringLiteral("Bob/") + QString(255, QLatin1Char('d')) + QStringLiteral("/");
    // 236 bytes plus ".1600000000123.part" (19 bytes) make 255, so the file name and its part
    // suffix fit together; ".jpg" takes 4, leaving 232 'n'.
    EXPECT_EQ(mapped[0], folder + QString(236 - 4, QLatin1Char('n')) + QStringLiteral(".jpg"));
    // Cut to the same name as the first, the second is numbered within its room.
    EXPECT_EQ(mapped[1], folder + QString(236 - 8, QLatin1Char('n')) + QStringLiteral(" (2).jpg"));
    EXPECT_EQ(mapped[2], QStringLiteral("Bob/short.jpg"));
    // A second call on the same input gives the same result, so the mapping does not depend on
    // earlier calls.
    EXPECT_EQ(receivedRelativePaths(paths, times), mapped) << "the same entries always map the same way";
}

TEST(SafeRelativePath, KeepsEveryPeerPathInsideTheRoot) {
    // A short alias keeps the table rows readable.
    const std::nullopt_t none = std::nullopt;
    // Each peer name is sanitised per segment: "C:" becomes "C_", backslashes act as separators,
    // "." and ".." segments are dropped, and slashes inside the folder or fallback name become
    // underscores, so "../Bob/.." stays one segment.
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
        {"unicode folder", QStringLiteral("x.jpg"), QStringLiteral("J\u00f6rg's Phone"), none, QStringLiteral("J\u00f6rg's Phone/x.jpg")},
        {"emoji segment", QStringLiteral("\U0001F4F7/pic.jpg"), none, none, QStringLiteral("\U0001F4F7/pic.jpg")},
        {"bidi control in the folder", QStringLiteral("x.jpg"), QStringLiteral("Bob\u202E"), none, QStringLiteral("Bob_/x.jpg")},
    };
    // Besides the exact value, two invariants are checked on every result: it is relative and
    // contains no ".", ".." or empty segment.
    for (const auto &c : cases) {
        const QString result = safeRelativePath(c.path, c.folder, c.fallbackName);
        EXPECT_EQ(result, c.expected) << c.label;
        EXPECT_FALSE(result.startsWith('/')) << c.label;
        EXPECT_FALSE(holdsDotSegment(result)) << c.label;
    }
}

TEST(ReceiptPaths, TargetAndPartFileNames) {
    // The relative path is joined under the root; when it is empty the fallback name is used
    // instead.
    const QString target = targetFilePath("/r", "Bob/a.jpg", "a.jpg");
    EXPECT_EQ(target, "/r/Bob/a.jpg");
    EXPECT_EQ(targetFilePath("/r", QString(), "a.jpg"), "/r/a.jpg");

    // The modified time in milliseconds goes between the name and ".part" exactly as written, zero
    // and negative included; with no time the suffix is plain ".part".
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
