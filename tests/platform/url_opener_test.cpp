#include "platform/errors.h"
#include "platform/url_opener.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

// PATH pointing at `folder` only, for as long as it lives.
class OnlyOnPath {
public:
    explicit OnlyOnPath(const QString &folder) : saved_(qgetenv("PATH")) { qputenv("PATH", folder.toLocal8Bit()); }
    ~OnlyOnPath() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

// A stand-in for xdg-open that writes each argument on a line of its own and
// exits with the code stored beside it.
void writeFakeOpenCommand(const QString &folder) {
    const QString script = folder + QStringLiteral("/xdg-open");
    testsupport::writeFile(script, "#!/bin/sh\n"
                                   "dir=$(dirname \"$0\")\n"
                                   "printf '%s\\n' \"$#\" \"$@\" > \"$dir/arguments\"\n"
                                   "exit \"$(cat \"$dir/exit-code\")\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DesktopUrlOpener, RunsXdgOpenWithThePathAsItsOnlyArgumentWithoutAShell) {
    testsupport::TempDir bin;
    writeFakeOpenCommand(bin.path());
    OnlyOnPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    // Spaces and shell syntax stay one plain argument.
    const QString target = bin.file(QStringLiteral("My Received Files; touch $HOME/pwned"));
    platform::DesktopUrlOpener opener;
    for (int code : {0, 3}) {
        testsupport::writeFile(bin.file(QStringLiteral("exit-code")), QByteArray::number(code));
        EXPECT_EQ(run(opener.runOpenCommand(target)), code);
        EXPECT_EQ(QString::fromUtf8(testsupport::readFile(bin.file(QStringLiteral("arguments")))),
                  QStringLiteral("1\n") + target + QStringLiteral("\n"));
    }
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/pwned")));
}

TEST(DesktopUrlOpener, ACommandThatCannotStartFails) {
    testsupport::TempDir empty;
    OnlyOnPath path(empty.path());
    platform::DesktopUrlOpener opener;
    EXPECT_THROW(run(opener.runOpenCommand(QStringLiteral("/tmp"))), platform::FileSystemError);
}

} // namespace
