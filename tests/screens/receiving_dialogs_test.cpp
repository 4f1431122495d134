// The device-name dialog and the reset question, driven as a user would.
#include "app/screens/app_dialog.h"
#include "app/screens/receiving_dialogs.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quaylet;

namespace {

// Shows an 800×600 ScreenScope around a fresh home widget on a fake clock, so that dialogs opened
// on home have a visible window to appear over. The clock and home are declared before scope, so
// both exist when scope is built with them.
class ReceivingDialogs : public ::testing::Test {
protected:
    ReceivingDialogs() {
        scope.resize(800, 600);
        scope.show();
    }
    // The one on screen: a closed dialog may still wait for its deletion.
    template <typename T>
    static T *find(const char *name) {
        // Searches the children of every top-level widget by object name and returns the first
        // visible match, or nullptr when there is none.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (T *found : top->findChildren<T *>(QString::fromLatin1(name))) {
                if (found->isVisible()) return found;
            }
        }
        return nullptr;
    }
    platform::FakeClock clock;
    QWidget *home = new QWidget;
    ScreenScope scope{home, clock, {QStringLiteral("en")}};
};

// The outer optional stays empty until the dialog closes. The inner one is nullopt when the dialog
// was dismissed and holds the text when it was saved.
QCoro::Task<void> ask(QWidget *context, std::optional<std::optional<QString>> &answer) {
    answer = co_await askDeviceName(context, QStringLiteral("Desk"));
}

QCoro::Task<void> confirm(QWidget *context, std::optional<bool> &answer) {
    answer = co_await confirmResetConnection(context);
}

TEST_F(ReceivingDialogs, NameDialogGivesTheTextAsTypedOnlyOnSaveAndEnterDoesNotCloseIt) {
    std::optional<std::optional<QString>> answer;
    // The task is started without being awaited; draining events lets the dialog open before find
    // looks for its field.
    ask(home, answer);
    platform::drainEvents();
    auto *field = find<QLineEdit>("deviceNameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Desk"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g. BigPhone"));
    EXPECT_TRUE(find<QWidget>("deviceNameHelper")->isVisible());
    field->setText(QStringLiteral("  Studio  "));
    // Return on the field leaves answer empty: the dialog stays open.
    QTest::keyClick(field, Qt::Key_Return);
    platform::drainEvents();
    EXPECT_FALSE(answer) << "Enter does not close it";
    QTest::mouseClick(find<QPushButton>("save"), Qt::LeftButton);
    platform::drainEvents();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QStringLiteral("  Studio  ")) << "as typed; the caller trims";

    // Cleared so that the second run is known to set answer itself.
    answer.reset();
    ask(home, answer);
    platform::drainEvents();
    QTest::keyClick(find<QLineEdit>("deviceNameField"), Qt::Key_Escape);
    platform::drainEvents();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(ReceivingDialogs, ResetQuestionAnswersYesOnlyForReset) {
    struct Case {
        const char *button; // none: dismissed with Escape
        bool answer;
    };
    // Each case opens a fresh dialog: the reset button gives true, while cancel and Escape both
    // give false.
    for (const Case &c : {Case{"reset", true}, Case{"cancel", false}, Case{nullptr, false}}) {
        std::optional<bool> answer;
        confirm(home, answer);
        platform::drainEvents();
        auto *dialog = find<AppDialog>("resetConnection");
        ASSERT_NE(dialog, nullptr);
        if (c.button) QTest::mouseClick(find<QPushButton>(c.button), Qt::LeftButton);
        else QTest::keyClick(dialog, Qt::Key_Escape);
        platform::drainEvents();
        ASSERT_TRUE(answer) << (c.button ? c.button : "escape");
        EXPECT_EQ(*answer, c.answer) << (c.button ? c.button : "escape");
    }
}

} // namespace
