// The built executable started as a second copy: it must hand over to the copy
// holding the lock and quit before it opens any service.
#include "platform/single_instance.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A user of its own for one started copy: home, data and settings folders.
class UserFolders {
public:
    UserFolders() {
        for (const char *name : {"home", "data", "config", "cache"}) QDir().mkpath(dir_.file(name));
    }
    QString data() const { return dir_.file("data"); }
    QString config() const { return dir_.file("config"); }
    QString lockFolder() const { return data() + QStringLiteral("/Quaylet"); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.file("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.file("cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private:
    testsupport::TempDir dir_;
};

QStringList entriesBelow(const QString &folder) {
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << info.fileName();
        if (info.isDir()) {
            for (const QString &inner : entriesBelow(info.filePath())) out << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    return out;
}

struct Finished {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
};

// Runs the executable to its end while this process's event loop keeps
// answering activation requests.
Finished runSecondCopy(const UserFolders &user) {
    QProcess process;
    process.setProcessEnvironment(user.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(QUAYLET_HOST_EXECUTABLE), QStringList{});
    if (!process.waitForStarted(30000)) return {};
    if (!finished.wait(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.exitStatus()};
}

} // namespace

// The holder is this test process. Afterwards the second copy has written
// nothing: no preferences store, no credentials, no settings, so it never had
// an identity to open the port with.
TEST(SecondCopy, ActivatesTheRunningCopyAndQuitsBeforeOpeningAnyService) {
    const UserFolders user;
    platform::SingleInstance holder(user.lockFolder());
    ASSERT_TRUE(holder.acquire());
    QSignalSpy activation(&holder, &platform::SingleInstance::activationRequested);

    const Finished result = runSecondCopy(user);

    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(activation.count() == 1 || activation.wait(5000));
    EXPECT_EQ(entriesBelow(user.data()), QStringList({"Quaylet", "Quaylet/instance.lock"}));
    EXPECT_EQ(entriesBelow(user.config()), QStringList());
}

// A lock held by a process that does not answer activation requests (a copy
// on another computer sharing the home folder) still means another copy may
// run: the second copy says so, naming the lock file, and writes nothing. Its
// message box waits for the user, so the test reads the same message from the
// copy's log and then ends it.
TEST(SecondCopy, ExplainsWhenTheHolderDoesNotAnswer) {
    const UserFolders user;
    QDir().mkpath(user.lockFolder());
    const QString lockFile = user.lockFolder() + "/instance.lock";
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);

    QProcess process;
    process.setProcessEnvironment(user.environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError); // what waitForReadyRead waits for
    process.start(QStringLiteral(QUAYLET_HOST_EXECUTABLE), QStringList{});
    ASSERT_TRUE(process.waitForStarted(30000));
    QByteArray log;
    while (!log.contains("Lock file: ") && process.waitForReadyRead(60000)) log += process.readAllStandardError();
    log += process.readAllStandardError();
    const bool stillShowing = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    ::close(fd);

    EXPECT_TRUE(log.contains(("Lock file: " + lockFile).toUtf8())) << log.constData();
    EXPECT_TRUE(stillShowing) << "the message waits for the user";
    EXPECT_EQ(entriesBelow(user.data()), QStringList({"Quaylet", "Quaylet/instance.lock"}));
    EXPECT_EQ(entriesBelow(user.config()), QStringList());
}
