#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;
class QToolButton;

namespace platform {
class UrlOpener;
}

namespace quaylet {

// The page's version line: "Quaylet 1.4.0 (build 27)"; none while the version
// is not known.
std::optional<QString> legalVersionLine(const QString &version, const QString &buildNumber);

// The privacy and disclaimer page: a title bar with its back button, a button
// to the app's website, the version line and the fixed English statement.
// The back button, Escape and Alt+Left close it.
class LegalPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto title = "Privacy and disclaimer";

    // `opener` serves the website button; the version line is the build's.
    explicit LegalPage(platform::UrlOpener *opener, QWidget *parent = nullptr);
    // The same with a version line of the caller's (none leaves it out).
    LegalPage(platform::UrlOpener *opener, std::optional<QString> versionLine, QWidget *parent = nullptr);

    QToolButton *backButton() const { return back_; }
    QPushButton *websiteButton() const { return website_; }

    // Leaves the page: pops it from the navigation stack it lies on.
    void leave();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *back_;
    QPushButton *website_;
};

// Pushes the page over the window `context` lies in; completes once it has
// been closed.
QCoro::Task<void> openLegalPage(QWidget *context, platform::UrlOpener *opener);

// Asks the opener to open the app's website in the default browser; whether it
// accepted (no caller looks; a failure shows nothing). No opener: false.
bool openAppWebsite(platform::UrlOpener *opener);

// Shows a folder in the file manager: through the opener first, else with the
// desktop's open command. True when the folder was shown; never fails. A path
// that is empty, relative or not an existing folder answers false at once,
// because the opener and the command only report that something started.
QCoro::Task<bool> openFolderInFileManager(platform::UrlOpener *opener, QString path);

} // namespace quaylet
