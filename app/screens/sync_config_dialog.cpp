/*
 * Builds the add-Sync dialog and turns its choices into a SyncDraft. The constructor lays out the
 * two source radios, a folder section, a device combo filled from `peers_` in order, and Cancel
 * and Add. Every change of source, folder or device goes through refresh. refresh derives the
 * section's visibility, the button text, Add's enabled state and the dialog's size from `source_`,
 * `folderPath_` and the combo's index. chooseFolder awaits the picker and stores its answer only
 * if the dialog still exists. done builds the draft on accept, and showSyncConfigDialog copies it
 * out through the accepted signal.
 */
#include "app/screens/sync_config_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/clamped_text.h"
#include "app/screens/eliding_combo_box.h"
#include "app/screens/error_dialog.h"
#include "app/screens/icons.h"
#include "app/screens/peer_label.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Shown by chooseFolder as the advice under the error when the picker throws.
const QString folderAccessAdvice = QStringLiteral("Check that Quaylet may read that folder, then try again.");

using theme::rgb;

} // namespace

SyncConfigDialog::SyncConfigDialog(QList<QrPeer> peers, QString profileId,
                                   std::shared_ptr<platform::FolderPicker> folders, QWidget *parent)
    : AppDialog(parent), peers_(std::move(peers)), profileId_(std::move(profileId)), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("syncConfigDialog"));
    // A null picker is replaced here by the desktop one, parented to this dialog, so chooseFolder
    // never checks `folders_` for null.
    if (!folders_) folders_ = std::make_shared<platform::DesktopFolderPicker>(this);
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setTitle(l10n.syncAdd());
    setMinimumWidth(340);

    QLabel *intro = addParagraph(QStringLiteral("Choose one source. Each source can have its own destination."),
                                 QStringLiteral("intro"));
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(scheme::onSurfaceVariant).name()));
    body()->addSpacing(2);

    wholeMedia_ = new QRadioButton(l10n.syncWholeMedia());
    wholeMedia_->setObjectName(QStringLiteral("wholeMedia"));
    folder_ = new QRadioButton(l10n.actionFolder());
    folder_->setObjectName(QStringLiteral("folderSource"));
    auto *sources = new QButtonGroup(this);
    sources->addButton(wholeMedia_);
    sources->addButton(folder_);
    // Checked before the toggled connections below exist, so this first check calls no setSource;
    // `source_` already defaults to gallery.
    wholeMedia_->setChecked(true);
    body()->addWidget(wholeMedia_);
    body()->addWidget(folder_);
    // Switching sources emits toggled(false) on one button and toggled(true) on the other; only
    // the `on` case reacts, so each switch calls setSource once.
    connect(wholeMedia_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setSource(SyncSource::gallery);
    });
    connect(folder_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setSource(SyncSource::folder);
    });

    // Button and path share one container, so refresh shows or hides both with one call; the 28 px
    // left margin indents them under the folder radio.
    folderSection_ = new QWidget;
    auto *section = new QVBoxLayout(folderSection_);
    section->setContentsMargins(28, 0, 0, 0);
    section->setSpacing(6);
    chooseFolder_ = new QPushButton;
    chooseFolder_->setObjectName(QStringLiteral("chooseFolder"));
    chooseFolder_->setProperty("variant", QStringLiteral("outlined"));
    chooseFolder_->setIcon(icons::toIcon(icons::Icon::folderOpen, 18, rgb(scheme::primary)));
    // Enter on the focused button presses it, not Add.
    chooseFolder_->setAutoDefault(true);
    connect(chooseFolder_, &QPushButton::clicked, this, [this] { chooseFolder(); });
    section->addWidget(chooseFolder_, 0, Qt::AlignLeft);
    pathText_ = new ClampedText(2);
    pathText_->setObjectName(QStringLiteral("folderPath"));
    QFont small = pathText_->font();
    small.setPixelSize(12);
    pathText_->setFont(small);
    pathText_->setColor(rgb(scheme::onSurfaceVariant));
    section->addWidget(pathText_);
    body()->addWidget(folderSection_);

    body()->addSpacing(4);
    auto *deviceLabel = new QLabel(QStringLiteral("Sync device"));
    deviceLabel->setTextFormat(Qt::PlainText);
    deviceLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(rgb(scheme::onSurfaceVariant).name()));
    body()->addWidget(deviceLabel);
    devices_ = new ElidingComboBox;
    devices_->setObjectName(QStringLiteral("syncDevice"));
    devices_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    devices_->setMinimumContentsLength(18);
    devices_->view()->setTextElideMode(Qt::ElideRight);
    deviceLabel->setBuddy(devices_);
    // Item i of the combo is `peers_[i]`, with the device id as its data; peer() depends on that
    // match of indexes. With no peers the combo stays empty at index -1, and Add stays disabled.
    for (const QrPeer &peer : peers_) devices_->addItem(oneLinePeerName(peer.deviceName()), peer.deviceId());
    body()->addWidget(devices_);
    // A device change re-runs refresh so that Add follows whether a peer is selected.
    connect(devices_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });

    cancel_ = addButton(l10n.actionCancel(), QString(), QDialog::Rejected);
    cancel_->setObjectName(QStringLiteral("cancel"));
    add_ = addButton(l10n.syncAdd(), QStringLiteral("filled"), QDialog::Accepted);
    add_->setObjectName(QStringLiteral("add"));
    add_->setDefault(true);

    // The folder button is in the chain even while its section is hidden; Qt's tab focus skips
    // hidden widgets.
    setTabOrder(wholeMedia_, folder_);
    setTabOrder(folder_, chooseFolder_);
    setTabOrder(chooseFolder_, devices_);
    setTabOrder(devices_, cancel_);
    setTabOrder(cancel_, add_);
    // The first refresh hides the folder section (the source starts as gallery) and sets Add's
    // state.
    refresh();
}

std::optional<QrPeer> SyncConfigDialog::peer() const {
    const int index = devices_->currentIndex();
    // An empty combo gives -1, which this check turns into no peer.
    if (index < 0 || index >= peers_.size()) return std::nullopt;
    return peers_[index];
}

void SyncConfigDialog::setSource(SyncSource source) {
    source_ = source;
    refresh();
}

// Gallery needs only a peer; folder also needs a chosen path. For example, folder selected with no
// path chosen yet gives false, and Add is disabled.
bool SyncConfigDialog::complete() const {
    return peer() && (source_ == SyncSource::gallery || folderPath_);
}

void SyncConfigDialog::refresh() {
    folderSection_->setVisible(source_ == SyncSource::folder);
    chooseFolder_->setText(folderPath_ ? QStringLiteral("Change folder") : QStringLiteral("Choose folder"));
    pathText_->setText(folderPath_.value_or(QString()));
    pathText_->setVisible(folderPath_.has_value());
    add_->setEnabled(complete());
    // The body shows whole unless the window is too low for it.
    const ScreenScope *scope = ScreenScope::maybeOf(parentWidget());
    // The available height is the window's height less 200, but at least 160. A 820 px window
    // gives 620; a 300 px window gives max(160, 100) = 160. Without a ScreenScope, 820 is assumed.
    fitBody(std::max(160, (scope ? scope->windowSize().height() : 820) - 200));
    // Runs after the visibility changes above, so the dialog grows or shrinks to the section just
    // shown or hidden.
    adjustSize();
}

QCoro::Task<void> SyncConfigDialog::chooseFolder() {
    // The coroutine resumes only when the picker answers, and the dialog may be deleted by then.
    // Everything after the await goes through `self`, which turns null in that case.
    QPointer<SyncConfigDialog> self(this);
    // A local copy of the shared pointer keeps the picker alive for the whole await, even if the
    // dialog is gone.
    std::shared_ptr<platform::FolderPicker> folders = folders_;
    std::optional<QString> chosen;
    std::exception_ptr failure;
    // The exception is only captured here because co_await is not allowed inside a catch handler;
    // the error dialog is awaited below instead.
    try {
        chosen = co_await folders->chooseFolder();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const QString message = AppLocalizations::of(self).folderPickerFailed();
        co_await showActionableError(self, failure, message, folderAccessAdvice);
        co_return;
    }
    // No value means the picker was cancelled: the earlier path, if any, stays.
    if (!chosen) co_return;
    // A new choice replaces the previous path; refresh then switches the button to "Change folder"
    // and may enable Add.
    self->folderPath_ = chosen;
    self->refresh();
}

void SyncConfigDialog::done(int result) {
    if (result == QDialog::Accepted) {
        // An accept with incomplete choices returns without closing, so the dialog stays open.
        if (!complete()) return;
        SyncConfig config;
        config.id = profileId_;
        config.source = source_;
        // complete() above guarantees a peer here.
        config.peerId = peer()->deviceId();
        // A folder chosen before switching back to the library is dropped.
        if (source_ == SyncSource::folder) config.folderPath = folderPath_;
        draft_ = SyncDraft{std::move(config)};
    }
    AppDialog::done(result);
}

QCoro::Task<std::optional<SyncDraft>> showSyncConfigDialog(QWidget *context, QList<QrPeer> peers, QString profileId,
                                                          std::shared_ptr<platform::FolderPicker> folders) {
    auto *dialog = new SyncConfigDialog(std::move(peers), std::move(profileId), std::move(folders), context);
    // The draft must be read before the dialog deletes itself.
    std::optional<SyncDraft> draft;
    // The lambda captures `draft` by reference, and `draft` lives in this coroutine frame until
    // showAppDialog completes. On Cancel or dismissal, accepted never fires and `draft` stays
    // empty.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&draft, dialog] { draft = dialog->draft(); });
    co_await showAppDialog(dialog);
    co_return draft;
}

} // namespace quaylet
