#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QEventLoop>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QtCore/QDebug>
#include <ostream>

// Lets GoogleTest print Qt strings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// Runs a task to its end on a nested event loop and returns its result
// (rethrowing its failure).
// (QCoro::waitFor never returns when the task throws, so it is not used.)
template <typename T>
T run(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool finished = false;
    auto body = [](QCoro::Task<T> inner, QEventLoop &loop, auto &value, std::exception_ptr &error,
                   bool &finished) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                value = true;
            } else {
                value = co_await inner;
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto runner = body(std::move(task), loop, value, error, finished);
    if (!finished) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// Spins the event loop until `done` holds; false when it never did within a
// generous guard (against hanging, not a measurement: loopback and bus work
// takes milliseconds).
bool waitFor(const std::function<bool()> &done);

// Writes `bytes` to a file, creating its folders.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A temporary folder removed with the fixture.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
