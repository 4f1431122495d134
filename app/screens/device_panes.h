#pragma once

#include "app/home/home_panes.h"
#include "app/screens/icons.h"
#include "app/transfer/qr_identity_io.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSvgRenderer;
class QVBoxLayout;

namespace quaylet {
class AppLocalizations;
class ElidedLabel;
class FocusHome;
}

namespace quaylet {

// The icon of a device by its platform word, compared in lower case; the
// generic devices icon for anything unknown.
icons::Icon platformIcon(const QString &platform);

// The receiving strip's status mark, 20 units: a glowing red dot while
// receiving, an empty grey ring while not.
class ReceivingStatusGlyph : public QWidget {
    Q_OBJECT
public:
    explicit ReceivingStatusGlyph(bool on = false, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_;
};

QWidget *receivingStatusGlyph(bool on, QWidget *parent = nullptr);

// An on/off switch that only reports presses: what it shows is set from the
// state it stands for (setOn), so it follows the controller's decision.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_ = false;
};

// One operating-system logo: the SVG asset drawn in a square of `size`.
class OsLogo : public QWidget {
    Q_OBJECT
public:
    OsLogo(const QString &asset, int size, QWidget *parent = nullptr);
    const QString &asset() const { return asset_; }
    bool isValid() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString asset_;
    int size_;
    QSvgRenderer *renderer_;
};

// The resource path of an OS logo by its name ("apple" gives
// ":/assets/brand/os/apple.svg").
QString osLogoAsset(const QString &name);

// Quaylet runs on any device: where to get it, and the systems it runs on. A
// white card in the Devices pane (`card`), a muted grey box in the send
// dialog. The link calls `onDownload`; without one it is left disabled.
class AnyDeviceNote : public QFrame {
    Q_OBJECT
public:
    AnyDeviceNote(const AppLocalizations &l10n, bool card, QUrl website, std::function<void()> onDownload,
                  QWidget *parent = nullptr);
    bool isCard() const { return card_; }
    QPushButton *link() const { return link_; }

private:
    bool card_;
    QPushButton *link_;
};

// The help line and the three ways to find a device: nearby over
// Bluetooth, on this network, or this device's own QR code. A button whose
// callback is empty is left disabled.
class DeviceDiscoveryActions : public QWidget {
    Q_OBJECT
public:
    DeviceDiscoveryActions(const AppLocalizations &l10n, std::function<void()> onFindNearby,
                           std::function<void()> onScanNetwork, std::function<void()> onShowReceive,
                           QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QPushButton *> buttons_;
    bool stacked_ = false;
};

// The card of paired devices: a header naming the selection with Test and
// Delete, one row per device, and Connect two devices. It shows what it is
// given and reports through its callbacks only.
class ConnectedDeviceList : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QrPeer &)> onSelectPeer;
        std::function<void(const QrPeer &)> onTestPeer;
        std::function<void(const QrPeer &)> onRemovePeer;
        std::function<QCoro::Task<void>(QrPeer, QrPeer)> onConnectPair;
    };

    // The texts come from `l10n`, which outlives the card.
    ConnectedDeviceList(const AppLocalizations &l10n, Callbacks callbacks, QWidget *parent = nullptr);

    // Updates the card in place: rows of devices still paired keep their
    // widgets, and with them focus. A device in `certificateMismatches`
    // (device id -> the fingerprint its certificate did not match) whose
    // recorded fingerprint is still that one shows peerCertificateChanged.
    void setPeers(const QList<QrPeer> &peers, const std::optional<QString> &selectedPeerId,
                  const std::optional<QString> &testingPeerId,
                  const QHash<QString, QString> &certificateMismatches = {});

    // The first peer with the selected id; none when no paired device has it.
    std::optional<QrPeer> selected() const;

    QString title() const;
    QPushButton *testButton() const { return test_; }
    QPushButton *deleteButton() const { return delete_; }
    QPushButton *connectButton() const { return connect_; }
    // The row of a device, or null.
    QWidget *rowOf(const QString &deviceId) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class DeviceRow;
    void openPairPicker();
    // Test and Delete stand beside the title while it fits there, else under it.
    void arrangeHeader();

    const AppLocalizations &l10n_;
    Callbacks callbacks_;
    QList<QrPeer> peers_;
    std::optional<QString> selectedPeerId_;
    std::optional<QString> testingPeerId_;
    QHash<QString, QString> certificateMismatches_;
    QGridLayout *header_;
    ElidedLabel *title_;
    QWidget *headerActions_;
    QPushButton *test_;
    QPushButton *delete_;
    QPushButton *connect_;
    FocusHome *focusHome_;
    QVBoxLayout *rows_;
    QWidget *emptyRow_;
    std::map<QString, DeviceRow *> rowById_;
};

// The Devices pane: discovery actions, the receiving strip, the paired-device
// card and the any-device note, in one scrolling column. It reads the home
// state when the frame calls refresh() and calls the home operations back.
class MobileDevices : public QWidget, public HomePane {
    Q_OBJECT
public:
    MobileDevices(const detail::HomeControllers &controllers, double margin = 16, QWidget *parent = nullptr);
    ~MobileDevices() override;

    void refresh() override;

    ConnectedDeviceList *deviceList() const { return list_; }
    ToggleSwitch *receivingSwitch() const { return switch_; }
    QLabel *receivingTitle() const { return receivingTitle_; }
    QLabel *receivingHint() const { return receivingHint_; }
    ReceivingStatusGlyph *receivingGlyph() const { return glyph_; }

private:
    QWidget *receivingStrip();

    struct Links;
    std::unique_ptr<Links> links_;
    QScrollArea *scroll_;
    ReceivingStatusGlyph *glyph_ = nullptr;
    QLabel *receivingTitle_ = nullptr;
    QLabel *receivingHint_ = nullptr;
    ToggleSwitch *switch_ = nullptr;
    ConnectedDeviceList *list_ = nullptr;
};

} // namespace quaylet
