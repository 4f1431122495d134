#include "host/app_delegate.h"

#include <QMessageBox>

namespace host {

namespace {
constexpr auto activationTokenVariable = "XDG_ACTIVATION_TOKEN";
}

AppDelegate::AppDelegate(QString lockFolder, QString socketFolder, MessagePresenter showMessage, QObject *parent)
    : QObject(parent), singleInstance_(std::move(lockFolder), std::move(socketFolder)),
      showMessage_(std::move(showMessage)) {
    connect(&singleInstance_, &platform::SingleInstance::activationRequested, this, [this](const QString &token) {
        if (window_) bringForward(*window_, token);
    });
}

bool AppDelegate::applicationWillFinishLaunching() {
    if (singleInstance_.acquire()) return true;
    // Whether or not the holder answers, this copy quits: a holder that does
    // not listen may still be a running copy, on this machine or another.
    const QString token = qEnvironmentVariable(activationTokenVariable);
    if (!singleInstance_.activateRunningInstance(token)) {
        const QString message = noAnswerMessage(singleInstance_.lockFilePath(), singleInstance_.lockFailure());
        qWarning().noquote() << message;
        if (showMessage_) showMessage_(message);
    }
    return false;
}

QString AppDelegate::noAnswerMessage(const QString &lockFile, const QString &reason) {
    return QStringLiteral("Quaylet did not start: it could not take its single-instance lock, and no running copy "
                          "of Quaylet answered.\n\nLock file: %1\nReason: %2.\n\nIf Quaylet runs on another computer "
                          "that shares this home folder, quit it there, then start Quaylet again.")
        .arg(lockFile, reason.isEmpty() ? QStringLiteral("unknown") : reason);
}

void AppDelegate::showMessageBox(const QString &message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quaylet"), message);
    box.setTextFormat(Qt::PlainText); // the text holds a path
    box.exec();
}

void AppDelegate::attach(QWidget &window) { window_ = &window; }

void bringForward(QWidget &window, const QString &activationToken) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    // The Wayland platform reads the token from the environment when the window
    // asks for the focus, and consumes it; no child process may inherit it.
    const QByteArray token = activationToken.toLatin1();
    if (!token.isEmpty()) qputenv(activationTokenVariable, token);
    window.activateWindow();
    if (!token.isEmpty() && qgetenv(activationTokenVariable) == token) qunsetenv(activationTokenVariable);
}

} // namespace host
