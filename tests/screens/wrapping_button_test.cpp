// A button label too long for its width takes more lines instead of being cut.
#include "app/screens/wrapping_button.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// A long label with spaces, so it can break between words into several lines.
const QString label = QStringLiteral("Trouver un appareil Quaylet à proximité");

TEST(WrappingButton, BreaksBetweenWordsWhereItIsNarrowerThanItsLabel) {
    WrappingButton button(label);
    const int wide = button.sizeHint().width();
    const int narrowest = button.minimumSizeHint().width();
    ASSERT_LT(narrowest, wide);
    const QFontMetrics metrics(button.font());
    // What the style puts around the label on one line.
    const int frame = wide - metrics.horizontalAdvance(label);
    qsizetype linesBefore = 0;
    int heightBefore = 0;
    // The widths step down from wider than needed to the narrowest. At each width the lines must
    // join back into the label and fit inside the width minus the frame. Line count and height
    // must never fall, and at or above the hinted width the label stays on one line.
    for (const int width : {wide + 40, wide, (wide + narrowest) / 2, narrowest}) {
        SCOPED_TRACE(width);
        button.resize(width, button.heightForWidth(width));
        const QStringList lines = button.shownLines();
        EXPECT_EQ(lines.join(QLatin1Char(' ')), label);
        for (const QString &line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width - frame) << line.toStdString();
        EXPECT_GE(lines.size(), linesBefore);
        EXPECT_GE(button.heightForWidth(width), heightBefore);
        if (width >= wide) {
            EXPECT_EQ(lines.size(), 1);
        }
        linesBefore = lines.size();
        heightBefore = button.heightForWidth(width);
        EXPECT_EQ(button.text(), label); // only the drawing breaks it
    }
    // At the narrowest width the label takes at least three lines.
    EXPECT_GE(linesBefore, 3);
}

TEST(WrappingButton, ALayoutGivesItTheHeightOfItsLines) {
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *button = new WrappingButton(label);
    layout->addWidget(button);
    layout->addStretch(1);
    const int oneLine = button->sizeHint().height();
    // A column only 20 pixels wider than the narrowest width forces wrapping. The layout must then
    // give the button at least the height its lines need, which is more than one line's height.
    column.resize(button->minimumSizeHint().width() + 20, 400);
    column.show();
    layout->activate();
    ASSERT_GE(button->shownLines().size(), 2);
    EXPECT_GE(button->height(), button->heightForWidth(button->width()));
    EXPECT_GT(button->height(), oneLine);
}

} // namespace
