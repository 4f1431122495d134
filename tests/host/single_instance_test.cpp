#include "platform/single_instance.h"
#include "tests/support/test_support.h"

#include <QFileInfo>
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
        SingleInstance second(dir.file("Quaylet"));
        const bool acquired = second.acquire();
        _exit(!acquired && second.activateRunningInstance(3000) ? 0 : 1);
    }
    EXPECT_TRUE(spy.wait(5000));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SingleInstance, AFolderThatCannotBeMadeCountsAsAnotherCopy) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    SingleInstance instance(dir.file("file/Quaylet"));
    EXPECT_FALSE(instance.acquire());
}
