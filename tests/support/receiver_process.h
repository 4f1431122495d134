#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>

namespace testsupport {

// The harness program `name` of tests/tools, or empty when it is not built.
QString toolProgram(const QString &name);
// The receiver harness program of tests/tools, or empty when it is not built.
QString receiverProgram();

// A running receiver harness on loopback, on a port of its own choice. Its
// first three lines are the fingerprint, "port N" and its identity JSON.
struct ReceiverProcess {
    QProcess process;
    QString fingerprint;
    int port = 0;
    QString identity; // the JSON text it serves at /api/info
    QStringList announcements; // JSON texts, with printAnnouncements

    // `extra` is added to the harness's arguments ("--print-announcements").
    bool start(const QString &program, const QString &received, const QString &state, const QStringList &extra = {});
    // Reads what the harness printed since; waits until `count` announcements
    // came or `limit` passed (the harness answers from another process).
    bool waitForAnnouncements(int count, std::chrono::milliseconds limit = std::chrono::seconds(20));
    void stop();
    ~ReceiverProcess();

private:
    void readLines();
    QByteArray pending_;
};

} // namespace testsupport
