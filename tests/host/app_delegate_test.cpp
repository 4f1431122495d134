#include "host/app_delegate.h"
#include "host/main_window.h"
#include "tests/host/host_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using host::AppDelegate;

// A later copy's request (here from this process: the local socket does not
// care) shows a hidden or minimised window, raises it and gives it the focus,
// and leaves a maximised window maximised.
TEST(AppDelegate, ActivationRequestBringsTheWindowForward) {
    testsupport::HostFixture fixture;
    AppDelegate delegate(fixture.dir.file("Quaylet"), platform::SingleInstance::defaultSocketFolder(),
                         [](const QString &message) { ADD_FAILURE() << "no message expected: " << message.toStdString(); });
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    host::MainWindow window(fixture.services);
    delegate.attach(window);
    const platform::SingleInstance laterCopy(fixture.dir.file("Quaylet"));
    QWidget otherWindow; // holds the focus before each request
    otherWindow.show();

    struct Case {
        const char *name;
        std::function<void()> arrange;
        Qt::WindowStates expected;
    };
    const std::vector<Case> cases = {
        {"hidden", [&] { window.hide(); }, Qt::WindowNoState},
        {"minimised", [&] { window.showMinimized(); }, Qt::WindowNoState},
        {"maximised and minimised", [&] { window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized); }, Qt::WindowMaximized},
    };
    for (const auto &c : cases) {
        otherWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow, 5000)) << c.name;
        c.arrange();
        ASSERT_TRUE(laterCopy.activateRunningInstance()) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, 5000)) << c.name;
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.expected) << c.name;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 5000)) << c.name;
        window.setWindowState(Qt::WindowNoState);
    }
}

TEST(AppDelegate, AnActivationTokenIsUsedAndNotLeftBehind) {
    testsupport::HostFixture fixture;
    AppDelegate delegate(fixture.dir.file("Quaylet"));
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    host::MainWindow window(fixture.services);
    delegate.attach(window);
    window.showMinimized();
    const platform::SingleInstance laterCopy(fixture.dir.file("Quaylet"));
    ASSERT_TRUE(laterCopy.activateRunningInstance(QStringLiteral("launcher-token-7")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, 5000));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << "a child process must not inherit it";
}

namespace {

// A lock held by another process that listens on no socket, as a copy on
// another computer sharing the home folder would: the child holds it until
// the parent lets it go.
class SilentHolder {
public:
    explicit SilentHolder(const QString &lockFile) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        const QByteArray path = QFile::encodeName(lockFile); // the child only makes system calls
        pid_ = fork();
        if (pid_ == 0) {
            ::close(release_[1]); // so the parent's close is the end of the pipe
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char taken = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &taken, 1);
            char c;
            (void)!::read(release_[0], &c, 1);
            _exit(0);
        }
        char taken = 0;
        held = ::read(ready[0], &taken, 1) == 1 && taken == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~SilentHolder() {
        ::close(release_[1]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        ::close(release_[0]);
    }
    bool held = false;

private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A socket file nobody listens on any more: connecting to it is refused.
void leaveDeadSocket(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), std::min<size_t>(encoded.size(), sizeof(address.sun_path) - 1));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
}

} // namespace

TEST(AppDelegate, WhenNoRunningCopyAnswersTheUserIsToldWhichLockFile) {
    testsupport::TempDir dir;
    const QString folder = dir.file("Quaylet");
    const QString sockets = dir.file("run");
    QDir().mkpath(folder);
    QDir().mkpath(sockets);
    SilentHolder holder(folder + "/instance.lock");
    ASSERT_TRUE(holder.held);
    leaveDeadSocket(platform::SingleInstance(folder, sockets).serverName());

    QStringList shown;
    AppDelegate delegate(folder, sockets, [&shown](const QString &message) { shown << message; });
    EXPECT_FALSE(delegate.applicationWillFinishLaunching());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(folder + "/instance.lock")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("another process holds it")) << shown[0].toStdString();
}
