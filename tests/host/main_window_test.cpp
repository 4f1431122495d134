/*
 * Tests the host main window built on the in-memory HostFixture services: its size limits, the
 * four channels it registers, the folder dialog it opens for "choose", how its sizes follow the
 * screen area the fixture reports, and how the desktop's motion setting reaches the ScreenScope.
 * Each test builds its fixture before the window, so the window is destroyed first.
 */
#include "host/main_window.h"
#include "platform/errors.h"
#include "tests/host/host_fixture.h"

#include "app/screens/screen_scope.h"
#include "platform/motion_setting.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>

using host::MainWindow;
using platform::MethodChannels;
using testsupport::run;

TEST(MainWindow, OpensAtItsContentSizeAndCannotBeMadeSmallerThanTheMinimum) {
    testsupport::HostFixture fixture;
    MainWindow window(fixture.services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The fixture's default 1920 x 1080 area fits the wanted 1280 x 820, so the window opens at
    // exactly that size.
    EXPECT_EQ(window.size(), QSize(1280, 820));
    EXPECT_EQ(window.minimumSize(), QSize(1000, 700));
    ASSERT_NE(window.centralWidget(), nullptr); // the library filled it
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quaylet"));

    // Asking for 600 x 400 lands on the 1000 x 700 minimum, while a size above it is kept as
    // asked.
    window.resize(600, 400);
    EXPECT_EQ(window.size(), QSize(1000, 700));
    window.resize(1400, 900);
    EXPECT_EQ(window.size(), QSize(1400, 900));
}

// Through the channels as the window registered them: each answers its own
// methods and, for any other name (case counts), "not implemented".
TEST(MainWindow, RegistersTheFourChannelsWhichAnswerUnknownMethodsNotImplemented) {
    testsupport::HostFixture fixture;
    MainWindow window(fixture.services);
    EXPECT_EQ(run(fixture.channels.invokeMethod("quaylet/device", "deviceName")), QVariant("box"));

    // Names that belong to another channel ("deviceName" on photos) and names differing only in
    // case ("devicename") must fail too; the map argument shows the arguments play no part.
    const std::vector<std::pair<const char *, const char *>> unknown = {
        {"quaylet/receiving-folder", "Restore"}, {"quaylet/receiving-folder", "open"},
        {"quaylet/device", "devicename"},       {"quaylet/device", ""},
        {"quaylet/photos", "Status"},           {"quaylet/photos", "deviceName"},
        {"quaylet/video", "Frame"},             {"quaylet/video", "thumbnail"},
    };
    for (const auto &[channel, method] : unknown) {
        EXPECT_TRUE(fixture.channels.hasHandler(MethodChannels::Side::host, channel)) << channel;
        EXPECT_THROW(run(fixture.channels.invokeMethod(channel, method, QVariantMap{{"path", "x"}})),
                     platform::MissingHandlerError)
            << channel << " " << method;
    }
}

// The window's own folder dialog answers "choose": over the window, window-modal.
TEST(MainWindow, ChooseOpensTheFolderDialogOverTheWindow) {
    testsupport::HostFixture fixture;
    fixture.services.hostChannels.folderPicker.reset();
    MainWindow window(fixture.services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto call = fixture.channels.invokeMethod("quaylet/receiving-folder", "choose");
    // Events are drained so the call has got as far as opening the dialog before it is looked for.
    platform::drainEvents();
    auto *dialog = window.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    dialog->reject();
    // Rejecting the dialog answers the call with a null value.
    EXPECT_TRUE(run(std::move(call)).isNull());
}

TEST(MainWindow, SizesFitTheScreenWhereTheWantedOnesDoNot) {
    const struct {
        const char *screen;
        QSize room, minimum, initial;
    } cases[] = {
        {"1920 x 1080", {1920, 1053}, {1000, 700}, {1280, 820}},
        {"1366 x 768 under a panel", {1366, 741}, {1000, 700}, {1280, 741}},
        {"1366 x 768 with a title bar", {1366, 704}, {1000, 700}, {1280, 704}},
        {"1920 x 1080 at 150 %", {1280, 690}, {1000, 690}, {1280, 690}},
        {"1024 x 600", {1024, 560}, {1000, 560}, {1024, 560}},
        {"a narrow screen", {800, 1200}, {800, 700}, {800, 820}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        // Each size is the wanted one cut to the room: in a 1366 x 741 room, 1280 x 820 becomes an
        // initial 1280 x 741 while 1000 x 700 stays the minimum; in an 800 x 1200 room both widths
        // become 800 and the heights stay.
        const host::WindowSizes sizes = host::fittedWindowSizes(c.room);
        EXPECT_EQ(sizes.minimum, c.minimum);
        EXPECT_EQ(sizes.initial, c.initial);
    }
}

// On a 1366 x 768 screen with a 27-pixel panel the whole window shows.
TEST(MainWindow, OpensWithinASmallScreen) {
    testsupport::HostFixture fixture;
    fixture.screenArea = QRect(0, 27, 1366, 741);
    MainWindow window(fixture.services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.minimumSize(), QSize(1000, 700));
    EXPECT_TRUE(fixture.screenArea.contains(window.frameGeometry())) << window.frameGeometry().x() << ","
                                                                    << window.frameGeometry().y() << " "
                                                                    << window.frameGeometry().width() << "x"
                                                                    << window.frameGeometry().height();
    // The frame counts: the content gets what the frame leaves of the screen.
    const QSize frame = window.frameGeometry().size() - window.size();
    // The content height is the 741-pixel area less the frame's height, and the width stays at the
    // wanted 1280.
    EXPECT_EQ(window.size(), QSize(1280, 741 - frame.height()));

    // Moved to a smaller screen: the minimum and the size follow.
    fixture.screenArea = QRect(0, 0, 1280, 690);
    // Emitting the window handle's screenChanged by name makes the window read the fixture's new
    // 1280 x 690 area as it would after a move between screens.
    QMetaObject::invokeMethod(window.windowHandle(), "screenChanged", Q_ARG(QScreen *, window.screen()));
    // The room is the area less the frame, so the minimum height becomes 690 less the frame
    // height, as in the 150 % case above, and the width 1280 less the frame width.
    EXPECT_EQ(window.minimumSize(), QSize(1000, 690 - frame.height()));
    EXPECT_EQ(window.size(), QSize(1280 - frame.width(), 690 - frame.height()));
    EXPECT_TRUE(fixture.screenArea.contains(window.frameGeometry()));
}

namespace {
class ScriptedMotion : public platform::MotionSetting {
public:
    std::optional<bool> reduceMotion() const override { return reduce; }
    // Changes the value and emits the change signal, as a desktop setting change would arrive.
    void set(bool value) {
        reduce = value;
        emit reduceMotionChanged(value);
    }
    std::optional<bool> reduce;
};
} // namespace

// The desktop's setting reaches the screens, at start and when it changes.
TEST(MainWindow, TheScreensFollowTheDesktopsMotionSetting) {
    testsupport::HostFixture fixture;
    ScriptedMotion motion;
    motion.reduce = true;
    fixture.services.motion = &motion;
    MainWindow window(fixture.services);
    auto *scope = window.findChild<quaylet::ScreenScope *>();
    ASSERT_NE(scope, nullptr);
    // The setting is read when the window is built, so the scope already reduces motion before any
    // change is signalled.
    EXPECT_TRUE(scope->reduceMotion());
    QSignalSpy changes(scope, &quaylet::ScreenScope::reduceMotionChanged);
    motion.set(false);
    EXPECT_FALSE(scope->reduceMotion());
    EXPECT_EQ(changes.count(), 1);
}
