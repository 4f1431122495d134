#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace platform {

// The desktop's way of opening web addresses and files in other applications,
// and the system command that stands in when the desktop's own way fails.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Hands `url` to the desktop (a web address to the default browser, a file
    // URL to its default application). True when the desktop accepted it; that
    // only says an application was started, not that it showed anything.
    virtual bool openUrl(const QUrl &url) = 0;

    // Runs the desktop's open command with `target` as its only argument, no
    // shell in between, and completes with its exit code once it has ended.
    // Throws platform::FileSystemError when the command cannot be started.
    virtual QCoro::Task<int> runOpenCommand(QString target) = 0;
};

// QDesktopServices, and `xdg-open` (found on PATH) as the command.
class DesktopUrlOpener final : public UrlOpener {
public:
    static constexpr auto openCommand = "xdg-open";

    bool openUrl(const QUrl &url) override;
    QCoro::Task<int> runOpenCommand(QString target) override;
};

} // namespace platform
