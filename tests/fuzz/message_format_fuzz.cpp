// Filling a message's placeholders, and choosing a plural form. Properties: an
// argument's value goes in verbatim and is never read as a pattern (filling
// with two marker characters and then putting the values in their place gives
// the same text), and the chosen plural form is one of those given.
#include "fuzz_support.h"

#include "app/l10n/message_format.h"
#include "app/l10n/plural_rules.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Splits the input at each NUL into seven fields: pattern, first name and value, second name
    // and value, language and count bytes. Missing fields are padded with empty arrays.
    const QList<QByteArray> parts = fuzz::fields(data, size, 7);
    const QString pattern = QString::fromUtf8(parts[0]);
    const QString firstName = QString::fromUtf8(parts[1]);
    const QString firstValue = QString::fromUtf8(parts[2]);
    const QString secondName = QString::fromUtf8(parts[3]);
    const QString secondValue = QString::fromUtf8(parts[4]);
    // These private-use characters serve as markers, so the property is only checked when neither
    // appears in the pattern or the names and the two names differ; otherwise a marker in the
    // output could not be traced to one value.
    const QChar firstMarker(0xE000), secondMarker(0xE001);
    auto unmarked = [&](const QString &text) { return !text.contains(firstMarker) && !text.contains(secondMarker); };
    if (unmarked(pattern) && unmarked(firstName) && unmarked(secondName) && firstName != secondName) {
        const QString filled = quaylet::formatMessage(pattern, {{firstName, firstValue}, {secondName, secondValue}});
        QString marked = quaylet::formatMessage(pattern, {{firstName, QString(firstMarker)}, {secondName, QString(secondMarker)}});
        QString expected;
        // Putting each value in place of its marker rebuilds what verbatim insertion must give. A
        // value read again as a pattern would make `filled` differ.
        for (QChar c : marked) {
            if (c == firstMarker) {
                expected += firstValue;
            } else if (c == secondMarker) {
                expected += secondValue;
            } else {
                expected += c;
            }
        }
        FUZZ_CHECK(filled == expected, "an argument's value was not inserted verbatim");
    }

    quint64 count = 0;
    // The count is the first eight bytes of field six, padded with NULs, in host byte order. Any
    // further bytes are ignored.
    std::memcpy(&count, parts[6].leftJustified(8, '\0').constData(), sizeof count);
    const QString language = QString::fromUtf8(parts[5]);
    const QString zero = QStringLiteral("z"), one = QStringLiteral("o"), two = QStringLiteral("t"),
                  few = QStringLiteral("f"), many = QStringLiteral("m"), other = QStringLiteral("x");
    // The low three bits of the count decide whether the zero, two and many forms are given or
    // left null, so the chooser also meets missing forms; one, few and other are always given.
    const quaylet::PluralForms forms{count & 1 ? QStringView(zero) : QStringView(), QStringView(one),
                                     count & 2 ? QStringView(two) : QStringView(), QStringView(few),
                                     count & 4 ? QStringView(many) : QStringView(), QStringView(other)};
    const QStringView chosen = quaylet::choosePluralForm(language, count, forms);
    // Comparing data pointers requires the result to view one of the given strings, not a copy
    // with equal text.
    FUZZ_CHECK(chosen.data() == zero.data() || chosen.data() == one.data() || chosen.data() == two.data() ||
                   chosen.data() == few.data() || chosen.data() == many.data() || chosen.data() == other.data(),
               "the chosen plural form is none of the forms given");
    FUZZ_CHECK(!chosen.isNull(), "no plural form was chosen");
    // The result is discarded: this only runs the category functions on the same input, where a
    // crash would end the run.
    quaylet::pluralCategoryName(quaylet::pluralCategory(language, count));
    return 0;
}
