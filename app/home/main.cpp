#include "app/home/main.h"

#include "app/home/quaylet_app.h"
#include "app/screens/theme.h"

#include <QApplication>
#include <QMainWindow>

namespace quaylet {

namespace {

void discardLogLine(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void main(AppPlatform platform, QMainWindow &window) {
    // The diagnostics the library writes are for developers; a user's terminal
    // and journal stay quiet.
    qInstallMessageHandler(discardLogLine);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) theme::applyTheme(*app);
    auto *shell = new QuayletApp(std::move(platform));
    window.setWindowTitle(shell->windowTitle());
    window.setCentralWidget(shell);
}

} // namespace quaylet
