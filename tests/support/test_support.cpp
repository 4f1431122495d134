/*
 * File helpers that throw std::runtime_error on failure, the temporary folder's name template, and
 * a wait that polls the event loop.
 */
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace testsupport {

void writeFile(const QString &path, const QByteArray &bytes) {
    // Missing parent folders are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/quaylet-test-XXXXXX")) {}

// A condition already true returns true at once; otherwise events are processed in rounds of up to
// 20 ms until the 30-second guard runs out.
bool waitFor(const std::function<bool()> &done) {
    QDeadlineTimer guard(30'000);
    while (!done()) {
        if (guard.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace testsupport
