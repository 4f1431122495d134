#pragma once

#include <QString>
#include <QVariant>
#include <exception>

namespace platform {

// Every failure that can reach the user carries a readable text. The kinds below
// let the error dialog choose its suggested action without parsing messages.
class QuayletError : public std::exception {
public:
    explicit QuayletError(QString message);
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A peer could not be reached, answered badly, or an operation ran out of time.
class NetworkError : public QuayletError {
public:
    explicit NetworkError(QString message, bool timedOut = false)
        : QuayletError(std::move(message)), timedOut_(timedOut) {}
    bool timedOut() const { return timedOut_; }

private:
    bool timedOut_;
};

// A paired peer presented another certificate than the one recorded for it:
// possibly someone else answering at its address.
class CertificateMismatchError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// Opening a connection (TCP connect and TLS handshake) ran out of time.
class ConnectTimeoutError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// The peer answered that it has no room for this request now (too many
// connections or requests at once); trying again shortly may succeed.
class PeerBusyError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// The peer was reached and refused the request for good (one it cannot
// read, too large, or a file it cannot store), saying why: sending it again
// cannot help.
class PeerRefusedError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// A peer's answer came too slowly: below the pace any live peer keeps, or not
// ended within the time its size allows.
class SlowAnswerError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// A host name could not be resolved to an address.
class HostNotFoundError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// The failure lies with this machine, not the peer: no buffer space, no free
// file descriptor or port. Trying again once others have let go may succeed.
class LocalResourceError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// A file or folder operation failed; `path` names what it failed on.
class FileSystemError : public QuayletError {
public:
    FileSystemError(QString message, QString path)
        : QuayletError(std::move(message)), path_(std::move(path)) {}
    const QString &path() const { return path_; }

private:
    QString path_;
};

// The host answered a channel call with an error.
class ChannelError : public QuayletError {
public:
    ChannelError(QString code, QString message, QVariant details = {})
        : QuayletError(std::move(message)), code_(std::move(code)), details_(std::move(details)) {}
    const QString &code() const { return code_; }
    const QVariant &details() const { return details_; }

private:
    QString code_;
    QVariant details_;
};

// No handler answers the channel, or the handler does not know the method.
class MissingHandlerError : public QuayletError {
public:
    MissingHandlerError(const QString &channel, const QString &method);
};

// Outside data (a peer's JSON, a stored value) does not have the expected form.
class FormatError : public QuayletError {
public:
    using QuayletError::QuayletError;
};

// An operation was asked for in a state that does not allow it.
// The text begins with "Bad state: ".
class StateError : public QuayletError {
public:
    explicit StateError(const QString &message);
};

// The readable text of any exception, for messages that embed another failure.
// The system's text for an errno value.
QString systemErrorText(int error);

QString describeError(const std::exception_ptr &error);
QString describeError(const std::exception &error);

} // namespace platform
