#pragma once

#include "app/transfer/qr_identity_io.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {
class Clock;
class TimerHandle;
} // namespace platform

namespace quaylet {

class AppLocalizations;
class BleDiscovery;
class BleScan;
class FocusHome;

// The page on which the user finds nearby devices over Bluetooth LE and picks
// one: it scans from opening until it closes, lists each device once, and
// closes with the identity text of the device picked. Escape, Alt+Left and
// the back button leave it without one.
class BleScannerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds waitingNoteAfter{8};

    // `discovery` null: this computer has no Bluetooth layer.
    BleScannerPage(std::shared_ptr<BleDiscovery> discovery, platform::Clock &clock, QWidget *parent = nullptr);
    ~BleScannerPage() override;

    // Starts the scan again (Try again): the error goes, found devices stay.
    void startScan();

    const QList<QrPeer> &found() const { return found_; }
    const std::optional<QString> &error() const { return error_; }
    bool scanning() const { return scanning_; }
    bool waitedLong() const { return waitedLong_; }

    // Closes the page with the device's identity text.
    void choose(const QrPeer &peer);
    // Closes the page without an answer.
    void leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Spinner;
    void onFound(const QString &identityJson);
    void onFailed(std::exception_ptr error);
    void stopScan();
    void redraw();
    void addRow(const QrPeer &peer);

    std::shared_ptr<BleDiscovery> discovery_;
    platform::Clock &clock_;
    std::unique_ptr<BleScan> scan_;
    std::shared_ptr<platform::TimerHandle> timer_;
    QList<QrPeer> found_;
    std::optional<QString> error_;
    bool scanning_ = true;
    bool waitedLong_ = false;

    QWidget *waitingNote_;
    QWidget *errorBox_;
    FocusHome *focusHome_;
    QLabel *errorText_;
    QPushButton *tryAgain_;
    QWidget *list_;
    QVBoxLayout *rows_;
    Spinner *spinner_;
};

// The message the page shows for a scan failure: a Bluetooth state error's
// own reason (without the state-error prefix), else `bleUnavailable`.
QString bleFailureMessage(const std::exception_ptr &error, const AppLocalizations &l10n);

// Pushes the page over the window `context` lies in; the identity text of the
// device picked, none when the user left.
QCoro::Task<std::optional<QString>> openBleScannerPage(QWidget *context, std::shared_ptr<BleDiscovery> discovery);

} // namespace quaylet
