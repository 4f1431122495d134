#pragma once

#include "app/home/home_services.h"
#include "app/home/transfer_item.h"
#include "app/screens/app_dialog.h"
#include "app/transfer/qr_identity_io.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace platform {
class Clock;
class TimerHandle;
class UrlOpener;
} // namespace platform

namespace quaylet {

class FocusHome;

// --- Pairing introductions -----------------------------------------------

// The announcement that introduces `peer` to a third device on behalf of
// `introducer`: peer's identity keys, then "introducedBy" (the introducer's
// device id) and "introducedByName" (its name).
nlohmann::ordered_json introductionPayload(const QrPeer &peer, const QrPeer &introducer);

// Whether an announcement is an introduction: it holds a non-null
// "introducedBy", of whatever type. Never fails.
bool answersIntroduction(const nlohmann::ordered_json &request);

// The line under a device's name where the user picks one: its preferred
// host, " · pinned " and the first 8 characters of its fingerprint.
QString pinnedHostLine(const QrPeer &peer);

// --- The questions of pairing ------------------------------------------------

// Asks whether an unknown device may connect. Deny comes first and holds the
// focus, and no button is the default, so a stray Enter accepts nothing.
AppDialog *buildConnectionRequestDialog(QWidget *context, const QrPeer &peer);
// true for Accept, false for Deny, none when dismissed.
QCoro::Task<std::optional<bool>> askConnectionRequest(QWidget *context, QrPeer peer);

// The devices a sweep found, one entry each with its host and pinned
// fingerprint; a click, Enter or Space picks one.
AppDialog *buildDeviceListDialog(QWidget *context, const QString &title, const QList<QrPeer> &devices);
// The index of the device picked; none when dismissed or cancelled.
QCoro::Task<std::optional<int>> pickDeviceFromList(QWidget *context, QString title, QList<QrPeer> devices);

// --- Connect two devices ----------------------------------------------------

// Picks exactly two paired devices to introduce to each other.
class ConnectPairDialog : public AppDialog {
    Q_OBJECT
public:
    ConnectPairDialog(QWidget *parent, QList<QrPeer> peers);

    // Ticks or clears a device; a third tick is refused.
    void toggle(const QString &deviceId);
    bool isChosen(const QString &deviceId) const;
    // The chosen devices in the order of the list, not of the ticks.
    QList<QrPeer> chosenPeers() const;
    QPushButton *connectButton() const { return connect_; }
    QListWidget *list() const { return list_; }

private:
    void showChoice();

    QList<QrPeer> peers_;
    QStringList chosen_; // ids in the order ticked, at most 2
    QListWidget *list_;
    QPushButton *connect_;
};

// The two devices to introduce, in list order; none when closed otherwise.
QCoro::Task<std::optional<std::pair<QrPeer, QrPeer>>> chooseDevicesToConnect(QWidget *context, QList<QrPeer> peers);

// --- This device's receive code -------------------------------------------

// The side of the QR code for a window: 240 when its shorter side is at least
// 600, else its width less 140; held between 160 and 360.
int receiveQrSide(QSize window);

// This device's identity as a QR code, with a way to reset the connection.
class ReceiveQrDialog : public AppDialog {
    Q_OBJECT
public:
    // `qrSide` as receiveQrSide gives it for the window.
    ReceiveQrDialog(QWidget *parent, const QrPeer &localPeer, int qrSide);

    static constexpr int resetAsked = 2;
    // The code as drawn; null when the identity is too long for any QR code.
    QPixmap code() const { return code_; }

private:
    QPixmap code_;
};

// Answers true when the user asked to reset the connection identity; the
// dialog has closed by then.
QCoro::Task<bool> showReceiveQrDialog(QWidget *context, QrPeer localPeer);

// --- Send to a device -----------------------------------------------------

// Picks the paired device to send the queue to, finding one first if need
// be, and starts the send. It reads the devices and the queue through the
// readers when it opens, every 2 seconds and after each of its own discovery
// actions, during which it steps aside so the page or dialog they open can be
// used.
class ChooseDeviceDialog : public AppDialog {
    Q_OBJECT
public:
    using Inputs = ChooseDeviceInputs;

    static constexpr std::chrono::milliseconds refreshPeriod{2000};

    // `opener` opens the app's website from the any-device note; none leaves
    // the link disabled.
    ChooseDeviceDialog(QWidget *parent, platform::Clock &clock, Inputs inputs, platform::UrlOpener *opener = nullptr);
    ~ChooseDeviceDialog() override;

    // Reads the devices and the queue again and redraws (what the timer does).
    void sync();
    const std::optional<QString> &selectedId() const { return selectedId_; }
    QString summary() const;
    QComboBox *selector() const { return selector_; }
    QPushButton *sendButton() const { return send_; }
    // Sends to the selected device and closes; nothing when it is gone.
    void send();

    // A discovery action of the dialog: steps aside while it runs, then
    // comes back refreshed (but not refreshed when it failed).
    static QCoro::Task<void> run(QPointer<ChooseDeviceDialog> dialog, std::function<QCoro::Task<void>()> action);

protected:
    void done(int result) override;

private:
    void chooseDefault();
    void rebuild();
    void showContent();
    void fillSelector();
    QWidget *nothingPaired();

    Inputs inputs_;
    platform::UrlOpener *opener_;
    QList<QrPeer> peers_;
    QList<QrPeer> shownPeers_; // as the selector's entries show them
    bool selectorFilled_ = false;
    QList<PickedFile> queue_;
    std::optional<QString> selectedId_;
    std::shared_ptr<platform::TimerHandle> timer_;
    QLabel *summary_;
    QWidget *devices_ = nullptr;
    QComboBox *selector_ = nullptr;
    QWidget *empty_ = nullptr;
    QPushButton *send_;
    FocusHome *focusHome_;
    bool runningAction_ = false;
};

// Opens the dialog and completes once it has closed.
QCoro::Task<void> showChooseDeviceDialog(QWidget *context, ChooseDeviceInputs inputs,
                                         platform::UrlOpener *opener = nullptr);

} // namespace quaylet
