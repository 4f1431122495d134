/*
 * Tests SingleInstance, which keeps one running copy per lock folder with an fcntl write lock on
 * instance.lock and a local socket on which the holder hears activation requests. A copy that
 * fails to acquire calls activateRunningInstance, whose request reaches the holder's
 * activationRequested signal with an optional token. Forked children play the other process, since
 * fcntl locks are per process and not inherited across fork.
 */
#include "platform/single_instance.h"
#include "tests/support/test_support.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SingleInstance;

namespace {

// fcntl locks belong to processes, so a second copy must be another process.
bool lockTakenByAnotherProcess(const QString &lockFile) {
    // The child's exit code carries the result, 0 when its write lock succeeded; its _exit
    // releases that lock, so a successful probe leaves nothing held.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        _exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(SingleInstance, HoldsAnOwnerOnlyLockThatOtherProcessesCannotTake) {
    testsupport::TempDir dir;
    SingleInstance first(dir.file("Quaylet"));
    ASSERT_TRUE(first.acquire());
    const QFileInfo info(first.lockFilePath());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(first.lockFilePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(info.size(), 0);
    EXPECT_FALSE(lockTakenByAnotherProcess(first.lockFilePath()));
}

TEST(SingleInstance, LockIsFreeAgainWhenTheHolderEnds) {
    testsupport::TempDir dir;
    const QString folder = dir.file("Quaylet");
    {
        SingleInstance holder(folder);
        ASSERT_TRUE(holder.acquire());
    }
    EXPECT_TRUE(lockTakenByAnotherProcess(folder + "/instance.lock"));

    // A holder killed outright: its lock ends with the process.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(folder + "/instance.lock").constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        ::fcntl(fd, F_SETLK, &lock);
        pause();
        _exit(0);
    }
    QTest::qWait(100);
    SingleInstance blocked(folder);
    EXPECT_FALSE(blocked.acquire());
    // SIGKILL gives the child no chance to unlock; the kernel drops its fcntl lock as the process
    // ends, so next can acquire.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    SingleInstance next(folder);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, SecondCopyAsksTheHolderToActivate) {
    testsupport::TempDir dir;
    SingleInstance holder(dir.file("Quaylet"));
    ASSERT_TRUE(holder.acquire());
    QSignalSpy spy(&holder, &SingleInstance::activationRequested);

    const pid_t pid = fork();
    if (pid == 0) {
        // The child has a copy of holder but not its fcntl lock, so its own acquire fails and it
        // must hand over to the parent.
        SingleInstance second(dir.file("Quaylet"));
        const bool acquired = second.acquire();
        _exit(!acquired && second.activateRunningInstance(QStringLiteral("token-1_a.B"), 3000) ? 0 : 1);
    }
    // spy.wait runs the parent's event loop, which is what lets the holder accept and read the
    // child's request within the child's 3000 ms.
    EXPECT_TRUE(spy.wait(5000));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("token-1_a.B")) << "the token travels with the request";
}

TEST(SingleInstance, TheSocketIsOwnerOnlyInTheRuntimeFolder) {
    testsupport::TempDir dir;
    SingleInstance holder(dir.file("Quaylet"));
    ASSERT_TRUE(holder.acquire());
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_EQ(QFileInfo(holder.serverName()).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(holder.serverName()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0077, 0u) << std::oct << (status.st_mode & 0777);
}

TEST(SingleInstance, RequestsAndTokensFromAnotherProcessAreCheckedBeforeUse) {
    const std::pair<QByteArray, QString> tokens[] = {
        {"abc-123_XY.z", "abc-123_XY.z"},
        {"", ""},
        {"two words", ""},
        {"new\nline", ""},
        {QByteArray(512, 'a'), QString(512, 'a')},
        {QByteArray(513, 'a'), ""},
        {"caf\xc3\xa9", ""},
    };
    // A token is accepted whole or not at all: the 512-byte one passes unchanged, while a space, a
    // line break, a 513th byte or non-ASCII bytes make the result empty rather than a trimmed
    // token.
    for (const auto &[token, accepted] : tokens) {
        EXPECT_EQ(SingleInstance::acceptedActivationToken(token), accepted) << token.constData();
    }

    testsupport::TempDir dir;
    SingleInstance holder(dir.file("Quaylet"));
    ASSERT_TRUE(holder.acquire());
    QSignalSpy spy(&holder, &SingleInstance::activationRequested);
    // None of these is well formed: an unknown verb, two words after activate, 2000 bytes with no
    // line end, and a request whose newline never comes before the client hangs up.
    const QByteArray requests[] = {"open /etc/passwd\n", "activate a b\n", QByteArray(2000, 'x'), "activate a"};
    for (const QByteArray &request : requests) {
        QLocalSocket socket;
        socket.connectToServer(holder.serverName());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write(request);
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
    }
    // Two good requests last, one in two pieces: once both came, every
    // earlier one was read too.
    for (const QList<QByteArray> &pieces : {QList<QByteArray>{"activate\n"}, QList<QByteArray>{"activ", "ate t2\n"}}) {
        QLocalSocket good;
        good.connectToServer(holder.serverName());
        ASSERT_TRUE(good.waitForConnected(3000));
        for (const QByteArray &piece : pieces) {
            good.write(piece);
            good.waitForBytesWritten(3000);
        }
        // The holder closes each connection once it has handled the request, so waiting for the
        // unconnected state waits for the read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return good.state() == QLocalSocket::UnconnectedState; }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 5000));
    ASSERT_EQ(spy.count(), 2) << "only the well-formed requests count";
    // A bare "activate" emits an empty token; the request split in two is joined before parsing,
    // giving "t2".
    EXPECT_EQ(spy.at(0).at(0).toString(), QString());
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("t2"));
}

TEST(SingleInstance, AFolderThatCannotBeMadeCountsAsAnotherCopy) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    // "file" is a regular file, so the lock folder below it can never be made and acquire fails as
    // if another copy held the lock.
    SingleInstance instance(dir.file("file/Quaylet"));
    EXPECT_FALSE(instance.acquire());
}
