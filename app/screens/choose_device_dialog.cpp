/*
 * Shows a dialog for choosing a paired device and sending the queued files to it. The constructor
 * reads peers and queue through the Inputs callbacks, picks a default device, builds the body and
 * schedules sync on the clock every refreshPeriod; sync reads both again, chooses anew only when
 * the selected device is no longer listed, and rebuilds. showContent switches between a
 * nothing-paired panel and the device panel, each created once and later shown or hidden through
 * FocusHome, and fillSelector refills the combo box only when its entries change. Find Nearby and
 * Scan Network run their coroutines through run, which hides the dialog meanwhile; Send passes the
 * selected peer to onSend and accepts.
 */
#include "app/screens/device_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/toolkit_labels.h"
#include "app/build_settings.h"
#include "app/screens/legal.h"
#include "app/screens/device_panes.h"
#include "app/screens/eliding_combo_box.h"
#include "app/screens/formatters.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/peer_label.h"
#include "app/screens/plain_tooltip.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "app/screens/wrapping_button.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Filled buttons get a white icon, others brand blue; an empty variant sets no property.
// Auto-default is off so Enter does not press these buttons.
QPushButton *actionButton(icons::Icon icon, const QString &text, const QString &variant, const QString &objectName,
                          QWidget *parent) {
    auto *button = new WrappingButton(text, parent);
    button->setObjectName(objectName);
    const QColor colour = variant == QLatin1String("filled") ? QColor(Qt::white) : QColor::fromRgba(theme::brandBlue);
    button->setIcon(icons::toIcon(icon, 18, colour));
    if (!variant.isEmpty()) button->setProperty("variant", variant);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The parent gives the localizations and is the dialog's parent.
ChooseDeviceDialog::ChooseDeviceDialog(QWidget *parent, platform::Clock &clock, Inputs inputs, platform::UrlOpener *opener)
    : AppDialog(parent), inputs_(std::move(inputs)), opener_(opener) {
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setObjectName(QStringLiteral("chooseDevice"));
    setMaximumWidth(460);
    setMinimumWidth(300);
    setTitle(l10n.sendToDevice());
    addCloseButton(l10n.actionClose());

    // The summary text is filled in by showContent.
    summary_ = addParagraph({}, QStringLiteral("summary"));
    // A refresh may take the devices away: Send and the selector go, the
    // dialog keeps the focus.
    focusHome_ = new FocusHome(this, 28);

    // Cancel closes the dialog as rejected.
    addButton(toolkitLabels(l10n.localeName()).cancel, QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    send_ = addButton(l10n.actionSend(), QStringLiteral("filled"), QDialog::Accepted);
    send_->setObjectName(QStringLiteral("send"));
    // Send goes through send(), which starts the send before closing.
    send_->disconnect(this);
    // send() accepts only when the selected device is still listed; otherwise the dialog stays
    // open.
    connect(send_, &QPushButton::clicked, this, &ChooseDeviceDialog::send);

    // A missing callback counts as an empty list.
    peers_ = inputs_.peers ? inputs_.peers() : QList<QrPeer>{};
    queue_ = inputs_.queue ? inputs_.queue() : QList<PickedFile>{};
    chooseDefault();
    rebuild();
    // The callback holds a QPointer, so a tick after the dialog is destroyed does nothing.
    timer_ = clock.schedule(refreshPeriod, [self = QPointer(this)] {
        if (self) self->sync();
    }, true);
}

// Cancelled here as well as in done(), for a dialog destroyed without being finished.
ChooseDeviceDialog::~ChooseDeviceDialog() {
    if (timer_) timer_->cancel();
}

void ChooseDeviceDialog::done(int result) {
    // Stops the refresh for every way of closing: Send, Cancel, the close button.
    if (timer_) timer_->cancel();
    AppDialog::done(result);
}

// Picks the last used device when it is still listed, else the first listed one, else none; with
// peers A and B and last device B, B is chosen; with last device C, A is.
void ChooseDeviceDialog::chooseDefault() {
    const auto has = [this](const QString &id) {
        return std::any_of(peers_.cbegin(), peers_.cend(), [&id](const QrPeer &p) { return p.deviceId() == id; });
    };
    if (inputs_.lastDeviceId && has(*inputs_.lastDeviceId)) selectedId_ = inputs_.lastDeviceId;
    else if (!peers_.isEmpty()) selectedId_ = peers_.first().deviceId();
    else selectedId_.reset();
}

void ChooseDeviceDialog::sync() {
    // Does nothing while hidden, as during run(); run() calls sync itself once the dialog is shown
    // again.
    if (!isVisible()) return;
    peers_ = inputs_.peers ? inputs_.peers() : QList<QrPeer>{};
    queue_ = inputs_.queue ? inputs_.queue() : QList<PickedFile>{};
    // The choice survives a refresh as long as its id is listed, even when the list reorders.
    const bool stillPaired = selectedId_ && std::any_of(peers_.cbegin(), peers_.cend(), [this](const QrPeer &p) {
        return p.deviceId() == *selectedId_;
    });
    if (!stillPaired) chooseDefault();
    rebuild();
}

QString ChooseDeviceDialog::summary() const {
    // With two files of 1000 and 500 bytes this reads "2 files · " followed by formatBytes(1500);
    // one file gives "1 file".
    if (queue_.isEmpty()) return AppLocalizations::of(this).sendNoFiles();
    qint64 total = 0;
    for (const PickedFile &file : queue_) total += file.size();
    const qsizetype count = queue_.size();
    return QStringLiteral("%1 file%2 · %3").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"), formatBytes(total));
}

void ChooseDeviceDialog::rebuild() {
    showContent();
    // Room for the whole body while the window has it; the title and the
    // buttons take about 180 more.
    fitBody(std::max(200, ScreenScope::of(this).windowSize().height() - 220));
}

void ChooseDeviceDialog::showContent() {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    summary_->setText(summary());
    // Send is enabled only while a device is selected.
    focusHome_->setEnabled(send_, selectedId_.has_value());

    // The empty panel is made on first need only; orderTabs runs after adding it so the tab order
    // takes it in.
    if (peers_.isEmpty()) {
        // Hidden through focusHome_, like Send, rather than by hiding the widget itself.
        if (devices_) focusHome_->setVisible(devices_, false);
        if (!empty_) {
            empty_ = nothingPaired();
            body()->addWidget(empty_);
            orderTabs();
        }
        empty_->show();
        return;
    }
    if (empty_) focusHome_->setVisible(empty_, false);
    // The device panel is built once and kept across refreshes; later calls only refill the
    // selector.
    if (!devices_) {
        devices_ = new QWidget(this);
        devices_->setObjectName(QStringLiteral("devices"));
        auto *column = new QVBoxLayout(devices_);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(6);
        auto *label = new QLabel(l10n.sendDeviceLabel(), devices_);
        label->setTextFormat(Qt::PlainText);
        label->setProperty("role", QStringLiteral("titleSmall"));
        column->addWidget(label);
        selector_ = new ElidingComboBox(devices_);
        selector_->setObjectName(QStringLiteral("deviceSelector"));
        selector_->setMinimumHeight(44);
        selector_->setIconSize(QSize(22, 22));
        // As wide as the dialog gives, never wider: long names are cut.
        selector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        selector_->setMinimumContentsLength(16);
        selector_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        label->setBuddy(selector_);
        column->addWidget(selector_);
        // QComboBox emits activated on user choices only, so onSelected reports just those; Send
        // is enabled directly here because a choice now exists.
        connect(selector_, &QComboBox::activated, this, [this](int index) {
            const QString id = selector_->itemData(index).toString();
            selectedId_ = id;
            send_->setEnabled(true);
            for (const QrPeer &peer : peers_) {
                if (peer.deviceId() == id) {
                    if (inputs_.onSelected) inputs_.onSelected(peer);
                    break;
                }
            }
        });
        // One above the other: side by side they would not fit a narrow window.
        auto *actions = new QVBoxLayout;
        actions->setSpacing(0);
        QPushButton *nearby = actionButton(icons::Icon::bluetooth, l10n.sendFindNearby(), QString(),
                                           QStringLiteral("findNearby"), devices_);
        QPushButton *network = actionButton(icons::Icon::lan, l10n.actionScanNetwork(), QString(),
                                            QStringLiteral("scanNetwork"), devices_);
        connect(nearby, &QPushButton::clicked, this, [this] { run(this, inputs_.onFindNearby); });
        connect(network, &QPushButton::clicked, this, [this] { run(this, inputs_.onScanNetwork); });
        actions->addWidget(nearby, 0, Qt::AlignLeft);
        actions->addWidget(network, 0, Qt::AlignLeft);
        column->addLayout(actions);
        body()->addWidget(devices_);
        orderTabs();
    }
    devices_->show();
    // Blocks the selector's signals while it is refilled and its index set, so no change signal
    // fires during the refresh.
    const QSignalBlocker quiet(selector_);
    fillSelector();
    // The selector always shows the selected id, also after a refresh chose anew.
    const int selected = selectedId_ ? selector_->findData(*selectedId_) : -1;
    // -1 leaves the box showing no entry when nothing is selected.
    if (selector_->currentIndex() != selected) selector_->setCurrentIndex(selected);
}

namespace {

// What an entry of the selector shows of a device.
bool sameEntries(const QList<QrPeer> &a, const QList<QrPeer> &b) {
    // The four-iterator std::equal also compares lengths; only id, name and platform are compared,
    // so other changes to a peer keep the list as it is.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const QrPeer &x, const QrPeer &y) {
        return x.deviceId() == y.deviceId() && x.deviceName() == y.deviceName() && x.platform() == y.platform();
    });
}

} // namespace

void ChooseDeviceDialog::fillSelector() {
    // Made anew only when the devices changed: a refresh every 2 seconds must
    // leave an open list, its highlight and the choice alone.
    if (selectorFilled_ && sameEntries(shownPeers_, peers_)) return;
    // The first call always fills, whatever the peers are.
    selectorFilled_ = true;
    shownPeers_ = peers_;
    QAbstractItemView *list = selector_->view();
    // Captured before clear(): whether the list is open, and the highlighted device by id, since
    // its row may move.
    const bool open = list->isVisible();
    const QString highlighted = list->currentIndex().data(Qt::UserRole).toString();
    selector_->clear();
    for (const QrPeer &peer : peers_) {
        const QString name = oneLinePeerName(peer.deviceName());
        // Cut to a width that keeps the open list narrow; the box cuts the
        // shown entry further to its own room.
        selector_->addItem(icons::toIcon(platformIcon(peer.platform()), 22, QColor::fromRgba(theme::brandBlue)),
                           selector_->fontMetrics().elidedText(name, Qt::ElideRight, 260), peer.deviceId());
        selector_->setItemData(selector_->count() - 1, plainToolTip(peer.deviceName()), Qt::ToolTipRole);
    }
    const int selected = selectedId_ ? selector_->findData(*selectedId_) : -1;
    selector_->setCurrentIndex(selected);
    if (!open) return;
    // Reopens the list if the refill closed it.
    if (!list->isVisible()) selector_->showPopup();
    // The highlight stays on its device while that device is still listed.
    const int row = highlighted.isEmpty() ? -1 : selector_->findData(highlighted);
    // When the highlighted device is gone, the highlight stays wherever showPopup put it.
    if (row >= 0) list->setCurrentIndex(selector_->model()->index(row, selector_->modelColumn()));
}

// Built once: an icon, a title, a hint, the two action buttons and a note; without an opener the
// note gets an empty website callback.
QWidget *ChooseDeviceDialog::nothingPaired() {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("nothingPaired"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    column->addWidget(icons::iconLabel(icons::Icon::bluetoothSearching, 48, QColor::fromRgba(theme::brandBlue)), 0,
                      Qt::AlignHCenter);
    auto *title = new QLabel(l10n.sendNoDevices(), panel);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("sendNoDevices"));
    title->setProperty("role", QStringLiteral("titleSmall"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *hint = new QLabel(l10n.sendPopupHint(), panel);
    hint->setTextFormat(Qt::PlainText);
    hint->setProperty("role", QStringLiteral("body"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    QPushButton *nearby = actionButton(icons::Icon::bluetooth, l10n.sendFindNearby(), QStringLiteral("filled"),
                                       QStringLiteral("findNearby"), panel);
    nearby->setMinimumHeight(44);
    QPushButton *network = actionButton(icons::Icon::lan, l10n.networkShort(), QStringLiteral("outlined"),
                                        QStringLiteral("scanNetwork"), panel);
    connect(nearby, &QPushButton::clicked, this, [this] { run(this, inputs_.onFindNearby); });
    connect(network, &QPushButton::clicked, this, [this] { run(this, inputs_.onScanNetwork); });
    column->addWidget(nearby);
    column->addWidget(network);
    std::function<void()> openWebsite;
    // Captures the opener pointer by value, not the dialog.
    if (opener_) openWebsite = [opener = opener_] { openAppWebsite(opener); };
    auto *note = new AnyDeviceNote(l10n, false, appWebsite(), std::move(openWebsite), panel);
    auto *indented = new QHBoxLayout;
    indented->setContentsMargins(20, 4, 20, 0);
    indented->addWidget(note);
    column->addLayout(indented);
    return panel;
}

void ChooseDeviceDialog::send() {
    // With no selection, or a selected id no longer listed, nothing is sent and the dialog stays
    // open.
    if (!selectedId_) return;
    for (const QrPeer &peer : peers_) {
        if (peer.deviceId() == *selectedId_) {
            if (inputs_.onSend) inputs_.onSend(peer);
            accept();
            return;
        }
    }
}

// Takes the dialog as a QPointer because it may be destroyed while the action runs. runningAction_
// turns away a second action until the first ends; the dialog is hidden during the action and
// shown again after, and refreshed only when the action did not throw.
QCoro::Task<void> ChooseDeviceDialog::run(QPointer<ChooseDeviceDialog> dialog, std::function<QCoro::Task<void>()> action) {
    if (!dialog || !action || dialog->runningAction_) co_return;
    dialog->runningAction_ = true;
    // A window-modal dialog would sit over the page or dialog the action opens.
    dialog->hide();
    bool failed = false;
    try {
        co_await action();
    } catch (...) {
        failed = true; // the action has told the user itself
    }
    // Checked again because the dialog may have gone while the action ran.
    if (!dialog) co_return;
    dialog->runningAction_ = false;
    dialog->show();
    if (!failed) dialog->sync();
}

QCoro::Task<void> showChooseDeviceDialog(QWidget *context, ChooseDeviceInputs inputs, platform::UrlOpener *opener) {
    // The dialog is created as a child of `context` and gets its clock from the context's screen
    // scope.
    co_await showAppDialog(new ChooseDeviceDialog(context, ScreenScope::of(context).clock(), std::move(inputs), opener));
}

} // namespace quaylet
