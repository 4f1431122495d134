/*
 * Builds and runs the pairing questions: may an unknown device connect, which found device to
 * pick, and which two paired devices to introduce to each other. It also builds the JSON that
 * carries an introduction. Each ask function builds an AppDialog, awaits showAppDialog and turns
 * the integer result into an optional answer. Accepted, the private code denied, and firstPicked
 * plus a row mark a choice; any other result means dismissed. Both device lists use one list
 * widget and one key filter, and ConnectPairDialog redraws its boxes and its Connect button from
 * chosen_ after every change.
 */
#include "app/screens/device_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/peer_label.h"
#include "app/screens/plain_tooltip.h"
#include "app/screens/screen_scope.h"
#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Dialog result for Deny; QDialog uses 0 for Rejected and 1 for Accepted, so 2 cannot be mistaken
// for either.
constexpr int denied = 2;

// The body's height up to most of the window before it scrolls.
void fitToWindow(AppDialog *dialog, QWidget *context) {
    // Without a ScreenScope above the context, a window 820 high is assumed. The body may take the
    // window height less 200, never under 160: 820 gives 620, and a 300-high window gives 160.
    const ScreenScope *scope = ScreenScope::maybeOf(context);
    dialog->fitBody(std::max(160, (scope ? scope->windowSize().height() : 820) - 200));
}
// Result code of the first list row; row n closes the dialog with firstPicked + n, so row 2 gives
// 102, well clear of Rejected, Accepted and denied.
constexpr int firstPicked = 100;

// The name, and under it the fixed English host line, which reads left to
// right in every window.
QString pickLine(const QrPeer &peer) {
    return oneLinePeerName(peer.deviceName()) + QLatin1Char('\n') + isolatedLeftToRight(pinnedHostLine(peer));
}

// A list of devices to pick from or tick, as high as its rows up to `maxHeight`.
QListWidget *deviceListWidget(const QList<QrPeer> &devices, int maxHeight) {
    // Each row holds the device id under Qt::UserRole, which ConnectPairDialog reads back to tick
    // rows and to draw the boxes.
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("devices"));
    list->setTextElideMode(Qt::ElideRight);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral(
        "QListWidget { border: none; background: transparent; font-size: 14px; outline: none; }"
        "QListWidget::item { padding: 8px 6px; border-radius: 10px; color: #1A1B21; }"
        "QListWidget::item:selected, QListWidget::item:hover { background: #EAF0FF; }"
        "QListWidget:focus::item:selected { border: 2px solid #326BFF; }"
        "QListWidget::indicator { width: 16px; height: 16px; border-radius: 4px; margin-right: 6px; }"
        "QListWidget::indicator:unchecked { border: 2px solid #767680; background: white; }"
        "QListWidget::indicator:checked { border: 2px solid #326BFF; background: #326BFF; "
        "image: url(:/assets/ui/check.svg); }"));
    for (const QrPeer &peer : devices) {
        auto *item = new QListWidgetItem(pickLine(peer), list);
        item->setToolTip(plainToolTip(peer.deviceName() + QLatin1Char('\n') + pinnedHostLine(peer)));
        item->setData(Qt::UserRole, peer.deviceId());
    }
    const int rows = list->count();
    const int rowHeight = rows > 0 ? list->sizeHintForRow(0) : 0;
    // Height is rows times the first row's height, plus twice the frame and 4 pixels, capped at
    // maxHeight. Three 40-pixel rows with a frame of 1 give 126; ten give 406 and are cut to
    // maxHeight, the rest scrolling.
    list->setFixedHeight(std::min(maxHeight, rows * rowHeight + 2 * list->frameWidth() + 4));
    if (rows > 0) list->setCurrentRow(0);
    return list;
}

// Calls `onKey` with the current entry when Space, Enter or Return is pressed
// in the list.
class KeysChoose : public QObject {
public:
    KeysChoose(QListWidget *list, std::function<void(QListWidgetItem *)> onKey)
        : QObject(list), onKey_(std::move(onKey)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *list = qobject_cast<QListWidget *>(watched);
        // Only key presses on a list with a current entry are taken; everything else passes
        // through untouched.
        if (!list || event->type() != QEvent::KeyPress || !list->currentItem()) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        onKey_(list->currentItem());
        // Returning true consumes the key, so the list's own handling of it does not also run.
        return true;
    }

private:
    std::function<void(QListWidgetItem *)> onKey_;
};

} // namespace

nlohmann::ordered_json introductionPayload(const QrPeer &peer, const QrPeer &introducer) {
    // The peer's own keys come first; ordered_json keeps insertion order, so the two introducer
    // fields follow them.
    nlohmann::ordered_json payload = peer.toJson();
    payload["introducedBy"] = introducer.deviceId().toStdString();
    payload["introducedByName"] = introducer.deviceName().toStdString();
    return payload;
}

bool answersIntroduction(const nlohmann::ordered_json &request) {
    if (!request.is_object()) return false;
    const auto it = request.find("introducedBy");
    // A key that is present but null counts as absent, so "introducedBy": null is not an
    // introduction.
    return it != request.end() && !it->is_null();
}

QString pinnedHostLine(const QrPeer &peer) {
    return peer.host() + QStringLiteral(" · pinned ") + peer.fingerprint().left(8);
}

AppDialog *buildConnectionRequestDialog(QWidget *context, const QrPeer &peer) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("connectionRequest"));
    dialog->setTitle(l10n.connectRequestTitle());
    // One label per paragraph: a label wraps text with blank lines in it
    // less reliably than separate ones.
    const QStringList paragraphs =
        l10n.connectRequestBody(shortPeerName(peer.deviceName())).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        dialog->addParagraph(paragraphs[i], i == 0 ? QStringLiteral("question") : QString());
    }
    QPushButton *deny = dialog->addButton(l10n.actionDeny(), QString(), denied);
    deny->setObjectName(QStringLiteral("deny"));
    dialog->addButton(l10n.actionAccept(), QStringLiteral("filled"), QDialog::Accepted)->setObjectName(QStringLiteral("accept"));
    // Clears the default and auto-default flags on every push button found under the dialog, so
    // Enter presses none of them.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    // Deny holds the focus, so a Space pressed as the dialog opens denies rather than accepts.
    deny->setFocus(Qt::OtherFocusReason);
    fitToWindow(dialog, context);
    return dialog;
}

QCoro::Task<std::optional<bool>> askConnectionRequest(QWidget *context, QrPeer peer) {
    const int result = co_await showAppDialog(buildConnectionRequestDialog(context, peer));
    if (result == QDialog::Accepted) co_return true;
    // Any other result, such as Rejected from Escape or from closing the window, means no answer.
    if (result == denied) co_return false;
    co_return std::nullopt;
}

AppDialog *buildDeviceListDialog(QWidget *context, const QString &title, const QList<QrPeer> &devices) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("deviceListDialog"));
    dialog->setMinimumWidth(340);
    dialog->setTitle(title);
    QListWidget *list = deviceListWidget(devices, 320);
    dialog->body()->addWidget(list);
    const auto pick = [dialog, list](QListWidgetItem *item) { dialog->done(firstPicked + list->row(item)); };
    QObject::connect(list, &QListWidget::itemClicked, dialog, pick);
    new KeysChoose(list, pick);
    dialog->addButton(l10n.actionCancel(), QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    list->setFocus(Qt::OtherFocusReason);
    fitToWindow(dialog, context);
    return dialog;
}

QCoro::Task<std::optional<int>> pickDeviceFromList(QWidget *context, QString title, QList<QrPeer> devices) {
    const int result = co_await showAppDialog(buildDeviceListDialog(context, title, devices));
    // The range check turns Rejected (0) and any out-of-range code into none. With three devices,
    // 102 gives index 2 and 103 gives none.
    if (result >= firstPicked && result - firstPicked < devices.size()) co_return result - firstPicked;
    co_return std::nullopt;
}

ConnectPairDialog::ConnectPairDialog(QWidget *parent, QList<QrPeer> peers) : AppDialog(parent), peers_(std::move(peers)) {
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setObjectName(QStringLiteral("connectPair"));
    setTitle(l10n.pairTitle());
    // 360 wide, or what a narrow window leaves.
    QLabel *body = addParagraph(l10n.pairBody(), QStringLiteral("pairBody"));
    body->setMaximumWidth(360);
    list_ = deviceListWidget(peers_, 260);
    list_->setMaximumWidth(360);
    const ScreenScope *scope = ScreenScope::maybeOf(parent);
    // Minimum width is the window width less 80, held between 200 and 360. A 300-wide window gives
    // 220 and a 1000-wide one gives 360; with no ScreenScope, a 1280-wide window is assumed. The
    // maximum of 408 leaves 48 around the 360-wide list.
    list_->setMinimumWidth(std::clamp((scope ? scope->windowSize().width() : 1280) - 80, 200, 360));
    setMaximumWidth(360 + 48);
    this->body()->addWidget(list_);
    // The box shows the choice; a click anywhere on a row, Space or Enter
    // ticks or clears it through toggle(), which keeps to two.
    const auto tick = [this](QListWidgetItem *item) { toggle(item->data(Qt::UserRole).toString()); };
    connect(list_, &QListWidget::itemClicked, this, tick);
    new KeysChoose(list_, tick);
    addButton(l10n.actionCancel(), QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    connect_ = addButton(l10n.actionConnect(), QStringLiteral("filled"), QDialog::Accepted);
    connect_->setObjectName(QStringLiteral("connect"));
    showChoice();
    fitToWindow(this, parent);
}

bool ConnectPairDialog::isChosen(const QString &deviceId) const { return chosen_.contains(deviceId); }

void ConnectPairDialog::toggle(const QString &deviceId) {
    // A tick already present is removed; a new one is added only while fewer than two are held, so
    // a third is ignored. showChoice runs either way, resetting every box to match chosen_ even if
    // the list changed one itself.
    if (chosen_.contains(deviceId)) chosen_.removeAll(deviceId);
    else if (chosen_.size() < 2) chosen_.append(deviceId);
    showChoice();
}

QList<QrPeer> ConnectPairDialog::chosenPeers() const {
    QList<QrPeer> chosen;
    for (const QrPeer &peer : peers_) {
        // Entries in peers_ that share an id are taken once, so the result never holds the same
        // device twice.
        if (chosen_.contains(peer.deviceId()) &&
            std::none_of(chosen.cbegin(), chosen.cend(), [&peer](const QrPeer &p) { return p.deviceId() == peer.deviceId(); })) {
            chosen.append(peer);
        }
    }
    return chosen;
}

void ConnectPairDialog::showChoice() {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem *item = list_->item(i);
        item->setCheckState(isChosen(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    // Connect needs two distinct chosen ids that are also in the list.
    connect_->setEnabled(chosenPeers().size() == 2);
}

QCoro::Task<std::optional<std::pair<QrPeer, QrPeer>>> chooseDevicesToConnect(QWidget *context, QList<QrPeer> peers) {
    auto *dialog = new ConnectPairDialog(context, std::move(peers));
    // The answer is read before the dialog deletes itself.
    std::optional<std::pair<QrPeer, QrPeer>> answer;
    // answer is captured by reference; it lives in the coroutine frame, which stays alive across
    // the co_await, so the write lands before co_return reads it.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &answer] {
        const QList<QrPeer> chosen = dialog->chosenPeers();
        if (chosen.size() == 2) answer = std::pair{chosen[0], chosen[1]};
    });
    co_await showAppDialog(dialog);
    co_return answer;
}

} // namespace quaylet
