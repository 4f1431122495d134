/*
 * Builds the transfers pane: a received-folder card, a card of one-click sync profiles, a Clear
 * button and the history, stacked in one scrolling column. MobileTransfers::refresh reads the home
 * state and pushes it down in order: folder path and move status, then profiles with their peers
 * and the running sync, then Clear, then the history rows. SyncProfiles keeps one SyncProfileTile
 * per profile id across refreshes, so tiles and their keyboard focus survive, and deletes the
 * tiles whose ids are gone. Each button copies its callback before calling it. FocusHome objects
 * take part whenever a control is enabled, hidden or removed.
 */
#include "app/screens/transfers_pane.h"

#include "app/screens/transfer_history.h"

#include "app/home/home_state.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/clamped_text.h"
#include "app/screens/elided_label.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/peer_label.h"
#include "app/screens/progress_spinner.h"
#include "app/screens/scrolling_column.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quaylet {

namespace {

// Fixed ARGB colours of the pane: card border, tile fill, title text, secondary text and disabled
// controls.
constexpr QRgb cardBorder = 0xFFE3E7EF;
constexpr QRgb tileBackground = 0xFFF2F4F8;
constexpr QRgb titleInk = 0xFF101A2F;
constexpr QRgb quietInk = 0xFF6B7385;
constexpr QRgb disabledInk = 0xFFB4BCCB;

using theme::rgb;

// Plain-text format shows any markup in the text literally; size and colour come from a style
// sheet, with a transparent background so the card shows through.
QLabel *plainLabel(const QString &text, int pixelSize, QRgb ink, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; background: transparent;")
                             .arg(pixelSize)
                             .arg(rgb(ink).name()));
    return label;
}

// A white card with a thin border and corners of radius 20.
void makeCard(QFrame *card, const char *name) {
    // The selector names this frame's object name, so child frames such as the sync tiles do not
    // take on the border and radius.
    card->setObjectName(QString::fromLatin1(name));
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 20px; }")
                            .arg(QString::fromLatin1(name), rgb(cardBorder).name()));
}

// The tooltip doubles as the accessible name; callers pass an empty one and set both later, in
// setState or setProfiles.
QToolButton *iconButton(icons::Icon icon, const QString &tooltip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(icons::toIcon(icon, 22, rgb(theme::brandBlue), rgb(disabledInk)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

// A text button with an icon, in the brand's blue.
QPushButton *textButton(icons::Icon icon, const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setIcon(icons::toIcon(icon, 18, rgb(theme::brandBlue), rgb(disabledInk)));
    button->setIconSize(QSize(18, 18));
    // Without auto-default, Enter pressed elsewhere does not fire this button.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 12px; color: %1; } QPushButton:disabled { color: %2; }")
                              .arg(rgb(theme::brandBlue).name(), rgb(disabledInk).name()));
    return button;
}

} // namespace

// --- Received folder ---------------------------------------------------------

ReceivedFolderCard::ReceivedFolderCard(QWidget *parent) : QFrame(parent) {
    makeCard(this, "receivedFolderCard");
    focusHome_ = new FocusHome(this, 20);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    // Top-aligned, so the icon stays beside the heading when the text wraps to several lines.
    row->addWidget(icons::iconLabel(icons::Icon::folderOpen, 26, rgb(theme::brandBlue), this), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *heading = new QLabel(QStringLiteral("Save received files to"), this);
    heading->setTextFormat(Qt::PlainText);
    // Wraps rather than widening the card past a narrow side column.
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 800; color: %1; background: transparent;")
                               .arg(rgb(titleInk).name()));
    column->addWidget(heading);
    path_ = new ClampedText(2, this);
    path_->setObjectName(QStringLiteral("receivedFolderPath"));
    QFont small = path_->font();
    small.setPixelSize(12);
    path_->setFont(small);
    path_->setColor(rgb(quietInk));
    column->addWidget(path_);
    // The spinner and text row stays hidden until showChange reports a folder change in progress.
    changeStatus_ = new QWidget(this);
    changeStatus_->setObjectName(QStringLiteral("folderChangeStatus"));
    auto *statusRow = new QHBoxLayout(changeStatus_);
    statusRow->setContentsMargins(0, 3, 0, 0);
    statusRow->setSpacing(6);
    auto *spinner = new ProgressSpinner(12, changeStatus_);
    spinner->setColor(rgb(theme::brandBlue));
    statusRow->addWidget(spinner, 0, Qt::AlignTop);
    changeText_ = plainLabel(QString(), 12, theme::brandBlue, changeStatus_);
    statusRow->addWidget(changeText_, 1);
    changeStatus_->hide();
    column->addWidget(changeStatus_);
    row->addLayout(column, 1);

    change_ = textButton(icons::Icon::edit, QString(), this);
    change_->setObjectName(QStringLiteral("changeFolder"));
    // The callback is copied first, so it stays alive even if running it leads to setFolder
    // replacing onChangeFolder_.
    connect(change_, &QPushButton::clicked, this, [this] {
        const auto run = onChangeFolder_;
        if (run) run();
    });
    row->addWidget(change_, 0, Qt::AlignVCenter);
}

// A missing path shows a loading text until the state supplies one; the Change button is enabled
// through the focus home only when a callback was given.
void ReceivedFolderCard::setFolder(const std::optional<QString> &path, std::function<void()> onChangeFolder,
                                   const AppLocalizations &l10n) {
    change_->setText(l10n.actionChange());
    path_->setText(path.value_or(QStringLiteral("Loading folder\u2026")));
    onChangeFolder_ = std::move(onChangeFolder);
    focusHome_->setEnabled(change_, static_cast<bool>(onChangeFolder_));
}

void ReceivedFolderCard::showChange(FolderChangeState change) {
    // Case none leaves the last text in place; the row is simply hidden below.
    switch (change) {
    case FolderChangeState::none: break;
    case FolderChangeState::waiting: changeText_->setText(QStringLiteral("Waiting for incoming files to finish\u2026")); break;
    case FolderChangeState::carrying: changeText_->setText(QStringLiteral("Moving received files to the new folder\u2026")); break;
    }
    changeStatus_->setVisible(change != FolderChangeState::none);
}

// --- Sync button -------------------------------------------------------------

SyncToggleButton::SyncToggleButton(QWidget *parent) : QPushButton(parent) {
    // The "variant" property is read by style sheets to draw the button filled.
    setProperty("variant", QStringLiteral("filled"));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // The button's own text stays empty; a layout inside it holds an icon-or-spinner stack and a
    // label, so the mark can swap without changing the button.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 16, 0);
    row->setSpacing(6);
    auto *mark = new QStackedWidget(this);
    mark->setFixedSize(18, 18);
    icon_ = icons::iconLabel(icons::Icon::sync, 18, {}, mark);
    spinner_ = new ProgressSpinner(16, mark);
    mark->addWidget(icon_);
    mark->addWidget(spinner_);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    // Both children ignore the mouse, so presses and hovers reach the button itself.
    for (QWidget *child : {static_cast<QWidget *>(mark), static_cast<QWidget *>(label_)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    applyInk();
}

// The label sets the accessible name too; updateGeometry is needed because a new label changes
// sizeHint, which comes from the inner layout.
void SyncToggleButton::setState(const QString &label, bool running) {
    label_->setText(label);
    setAccessibleName(label);
    // The spinner's parent is the QStackedWidget made in the constructor, which holds both the
    // icon and the spinner.
    auto *mark = static_cast<QStackedWidget *>(spinner_->parentWidget());
    mark->setCurrentWidget(running ? static_cast<QWidget *>(spinner_) : icon_);
    updateGeometry();
}

QString SyncToggleButton::label() const { return label_->text(); }

// The width comes from the inner layout; the height is never below 36, even if the layout asks for
// less.
QSize SyncToggleButton::sizeHint() const {
    const QSize inner = layout()->sizeHint();
    return {inner.width(), std::max(36, inner.height())};
}

// Only an enabled change recolours; other change events go to the base class alone.
void SyncToggleButton::changeEvent(QEvent *event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) applyInk();
}

// Label, icon and spinner share one ink: onPrimary while enabled, the disabled grey otherwise.
// They are separate widgets, so the button's own palette does not reach them.
void SyncToggleButton::applyInk() {
    const QColor ink = isEnabled() ? rgb(scheme::onPrimary) : rgb(disabledInk);
    const QString style = QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(ink.name());
    label_->setStyleSheet(style);
    icon_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    spinner_->setColor(ink);
}

// --- Profile tile --------------------------------------------------------------

SyncProfileTile::SyncProfileTile(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("syncProfileTile"));
    setStyleSheet(QStringLiteral("QFrame#syncProfileTile { background: %1; border-radius: 14px; }")
                      .arg(rgb(tileBackground).name()));
    focusHome_ = new FocusHome(this, 14);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 10, 10, 10);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(8);
    // Starts as the gallery glyph; setState swaps it when a profile's source is a folder.
    icon_ = icons::iconLabel(icons::Icon::photoLibrary, 24, rgb(theme::brandBlue), this);

    text_ = new QVBoxLayout;
    text_->setSpacing(2);
    title_ = elidedLine(14, QFont::ExtraBold, rgb(titleInk), this);
    subtitle_ = elidedLine(12, QFont::Normal, rgb(quietInk), this);
    title_->setObjectName(QStringLiteral("syncTitle"));
    subtitle_->setObjectName(QStringLiteral("syncPeer"));
    text_->addWidget(title_);
    text_->addWidget(subtitle_);

    // The tooltip is filled by setState, which knows the localized text.
    delete_ = iconButton(icons::Icon::deleteOutline, QString(), this);
    delete_->setObjectName(QStringLiteral("deleteSync"));
    connect(delete_, &QToolButton::clicked, this, [this] {
        const auto run = actions_.onDelete;
        if (run) run();
    });

    toggle_ = new SyncToggleButton(this);
    toggle_->setObjectName(QStringLiteral("toggleSync"));
    connect(toggle_, &QPushButton::clicked, this, [this] {
        const auto run = actions_.onToggle;
        if (run) run();
    });
    grid_->addWidget(icon_, 0, 0, Qt::AlignVCenter);
    grid_->addLayout(text_, 0, 1);
    grid_->addWidget(delete_, 0, 2, Qt::AlignVCenter);
    grid_->setColumnStretch(1, 1);
    // Places the toggle on the first row; resizeEvent and setState move it once the real width is
    // known.
    arrange(false);
}

// Side by side the title keeps at least this much room; a narrower tile puts
// the button on a line of its own instead of cutting the title to a letter.
int SyncProfileTile::oneLineWidth() const {
    // Example: margins 12 and 10 plus three spacings of 10 add 52 px to the 150 px title room and
    // the widths of icon, delete and toggle; any width below that sum stacks the tile.
    constexpr int titleRoom = 150;
    const QMargins m = grid_->contentsMargins();
    return m.left() + m.right() + icon_->sizeHint().width() + titleRoom + delete_->sizeHint().width() +
           toggle_->sizeHint().width() + 3 * grid_->horizontalSpacing();
}

void SyncProfileTile::arrange(bool stacked) {
    // indexOf below zero means the toggle has not been placed yet, so the first call from the
    // constructor always adds it whatever stacked_ holds.
    if (stacked_ == stacked && grid_->indexOf(toggle_) >= 0) return;
    stacked_ = stacked;
    // Removing the toggle first keeps it in a single grid cell when it moves.
    grid_->removeWidget(toggle_);
    if (stacked) {
        // Stacked: the toggle sits on a second row under the title and delete columns,
        // right-aligned.
        grid_->addWidget(toggle_, 1, 1, 1, 2, Qt::AlignRight);
    } else {
        // Side by side: the toggle takes a fourth column on the first row.
        grid_->addWidget(toggle_, 0, 3, Qt::AlignVCenter);
    }
}

void SyncProfileTile::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // Decided again on every resize, so the layout follows the tile's width both ways.
    arrange(width() < oneLineWidth());
}

// Example: with margins 12 and 10 and spacing 10, the first line needs 22 + icon + 48 + delete +
// 20 px; the result is raised to margins plus the toggle width when that is wider.
QSize SyncProfileTile::minimumSizeHint() const {
    // Stacked, the tile needs only the first line's width.
    const QMargins m = grid_->contentsMargins();
    const int width = m.left() + m.right() + icon_->sizeHint().width() + 48 + delete_->sizeHint().width() +
                      2 * grid_->horizontalSpacing();
    return {std::max(width, m.left() + m.right() + toggle_->sizeHint().width()), QFrame::minimumSizeHint().height()};
}

void SyncProfileTile::setState(const SyncConfig &profile, const std::optional<QrPeer> &peer, bool running,
                               bool paused, Actions actions, const AppLocalizations &l10n) {
    // Actions are replaced on every refresh, so the buttons always call the latest callbacks.
    actions_ = std::move(actions);
    delete_->setToolTip(l10n.syncDelete());
    delete_->setAccessibleName(l10n.syncDelete());
    // The glyph is rewritten only when the source changes: gallery shows the photo library icon,
    // any other source the folder icon.
    if (shownSource_ != profile.source) {
        icon_->setText(icons::glyph(profile.source == SyncSource::gallery ? icons::Icon::photoLibrary
                                                                          : icons::Icon::folder));
        shownSource_ = profile.source;
    }
    title_->setText(isolated(profile.title()));
    // With no matching peer the subtitle asks for pairing again, and the toggle is disabled below.
    subtitle_->setText(peer ? oneLinePeerName(peer->deviceName())
                            : isolatedLeftToRight(QStringLiteral("Device needs to be paired again")));
    // Starting the sync turns delete off, and a device removed meanwhile
    // turns Sync off: neither passes the focus on.
    focusHome_->setEnabled(delete_, !running || paused);
    // Paused is checked first: a running, paused profile reads "Resume Sync", running alone
    // "Syncing…", idle "Sync".
    const QString label = paused    ? QStringLiteral("Resume Sync")
                          : running ? QStringLiteral("Syncing\u2026")
                                    : QStringLiteral("Sync");
    toggle_->setState(label, running);
    focusHome_->setEnabled(toggle_, peer.has_value());
    // Before the first resize the width is 0, which would always stack; resizeEvent makes the
    // first real choice.
    if (width() > 0) arrange(width() < oneLineWidth());
}

// --- Profiles card -------------------------------------------------------------

SyncProfiles::SyncProfiles(Callbacks callbacks, QWidget *parent) : QFrame(parent), callbacks_(std::move(callbacks)) {
    makeCard(this, "syncProfiles");
    focusHome_ = new FocusHome(this, 20);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icons::iconLabel(icons::Icon::sync, 24, rgb(theme::brandBlue), this));
    auto *title = new QLabel(QStringLiteral("One-click Sync"), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: %1; background: transparent;")
                             .arg(rgb(titleInk).name()));
    header->addWidget(title, 1);
    // Its tooltip and accessible name are set in setProfiles from the localizations.
    add_ = iconButton(icons::Icon::add, QString(), this);
    add_->setObjectName(QStringLiteral("addSync"));
    connect(add_, &QToolButton::clicked, this, [this] {
        const auto run = callbacks_.onAdd;
        if (run) run();
    });
    header->addWidget(add_);
    column->addLayout(header);
    column->addSpacing(2);
    column->addWidget(plainLabel(QStringLiteral("Sync the whole Photos/Gallery or a folder to a paired device."), 12,
                                 quietInk, this));
    column->addSpacing(12);

    empty_ = plainLabel(QStringLiteral("No Syncs configured yet. Add one to get a one-click action."), 13, quietInk, this);
    empty_->setObjectName(QStringLiteral("noSyncs"));
    column->addWidget(empty_);
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(8);
    column->addLayout(tiles_);
}

// Reconciles tiles with the profile list by id: existing tiles are reused and moved into list
// order, new ones created, and ones no longer listed released and deleted.
void SyncProfiles::setProfiles(const QList<SyncConfig> &profiles, const QList<QrPeer> &peers,
                               const std::optional<QString> &runningSyncId, bool syncPaused,
                               const AppLocalizations &l10n) {
    add_->setToolTip(l10n.syncAdd());
    add_->setAccessibleName(l10n.syncAdd());
    focusHome_->setEnabled(add_, static_cast<bool>(callbacks_.onAdd));
    empty_->setVisible(profiles.isEmpty());

    // The tiles used this time; tileById_ is emptied of reused tiles along the way, so after the
    // loop it holds only tiles to drop.
    std::map<QString, SyncProfileTile *> kept;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const SyncConfig &profile = profiles[i];
        // A second profile with an id already seen is skipped, so only the first of duplicates
        // gets a tile.
        if (kept.count(profile.id)) continue; // one tile per id
        SyncProfileTile *tile = nullptr;
        if (const auto found = tileById_.find(profile.id); found != tileById_.end()) {
            tile = found->second;
            tileById_.erase(found);
        } else {
            tile = new SyncProfileTile(this);
        }
        kept[profile.id] = tile;
        // The peer is matched by device id to the profile's peerId; no match passes nullopt to the
        // tile.
        const auto peer = std::find_if(peers.cbegin(), peers.cend(),
                                       [&profile](const QrPeer &p) { return p.deviceId() == profile.peerId; });
        // A nullopt runningSyncId equals no id, so no tile runs then.
        const bool running = runningSyncId == profile.id;
        SyncProfileTile::Actions actions;
        // Each action captures the profile by value, so the callback receives the profile as it
        // was at this refresh.
        if (callbacks_.onDelete) actions.onDelete = [run = callbacks_.onDelete, profile] { run(profile); };
        if (callbacks_.onToggle) actions.onToggle = [run = callbacks_.onToggle, profile] { run(profile); };
        tile->setState(profile, peer == peers.cend() ? std::nullopt : std::optional<QrPeer>(*peer), running,
                       syncPaused && running, std::move(actions), l10n);
        // In list order; a tile already in place is not moved, so it keeps focus.
        const int at = int(kept.size()) - 1;
        // Example: the third distinct profile belongs at index 2; its tile is moved only if it is
        // elsewhere, so a tile already in place keeps its focus.
        if (tiles_->indexOf(tile) != at) {
            tiles_->removeWidget(tile);
            tiles_->insertWidget(at, tile);
        }
    }
    // Dropped tiles are released from the focus home before removal; deleteLater rather than
    // delete keeps a tile alive while its own click handler may still be running.
    for (auto &[id, tile] : tileById_) {
        // A tile deleted by keyboard leaves the focus in the card.
        focusHome_->release(tile);
        tiles_->removeWidget(tile);
        tile->deleteLater();
    }
    tileById_ = std::move(kept);
    // Tab goes through the tiles in their order, right after Add: tiles made
    // later would otherwise come after the history.
    QWidget *previous = add_;
    // Chains Add, then each tile's delete and toggle in list order, so Tab follows the visible
    // order whatever order the tiles were made in.
    for (SyncProfileTile *tile : tiles()) {
        for (QWidget *control : {static_cast<QWidget *>(tile->deleteButton()), static_cast<QWidget *>(tile->toggleButton())}) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

// Returns null for an id with no tile, including duplicates skipped in setProfiles.
SyncProfileTile *SyncProfiles::tileOf(const QString &profileId) const {
    const auto found = tileById_.find(profileId);
    return found == tileById_.end() ? nullptr : found->second;
}

// Reads the layout in order; qobject_cast skips any item that is not a tile.
QList<SyncProfileTile *> SyncProfiles::tiles() const {
    QList<SyncProfileTile *> inOrder;
    for (int i = 0; i < tiles_->count(); ++i) {
        if (auto *tile = qobject_cast<SyncProfileTile *>(tiles_->itemAt(i)->widget())) inOrder.append(tile);
    }
    return inOrder;
}

// --- The pane ----------------------------------------------------------------

MobileTransfers::MobileTransfers(const detail::HomeControllers &controllers, TransfersPaneActions actions,
                                 QWidget *parent)
    : QWidget(parent), controllers_(controllers), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("transfersPane"));
    // scrollingColumn supplies the scroll area, its content widget and the column layout that
    // holds the cards.
    const ScrollingColumn body = scrollingColumn(this);
    scroll_ = body.scroll;
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    column->setContentsMargins(12, 12, 12, 16);
    column->setSpacing(0);
    folder_ = new ReceivedFolderCard(this);
    column->addWidget(folder_);
    column->addSpacing(12);
    // The profiles card gets three of the pane's callbacks: add, delete and toggle.
    profiles_ = new SyncProfiles({actions_.onAddSync, actions_.onDeleteSync, actions_.onToggleSync}, this);
    column->addWidget(profiles_);
    column->addSpacing(12);

    // Each click copies the clear callback first, as the other buttons do.
    clear_ = textButton(icons::Icon::clearAll, QString(), content);
    clear_->setObjectName(QStringLiteral("clearHistory"));
    connect(clear_, &QPushButton::clicked, this, [this] {
        const auto run = actions_.onClear;
        if (run) run();
    });
    column->addWidget(clear_, 0, Qt::AlignRight);
    column->addSpacing(6);

    // A slot widget with zero margins holds the history card in the column.
    history_ = new QWidget(content);
    history_->setObjectName(QStringLiteral("historySlot"));
    auto *historyColumn = new QVBoxLayout(history_);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    rows_ = new History(history_);
    rows_->setOnResume(actions_.onResume);
    rows_->setOnRemove(actions_.onRemove);
    historyColumn->addWidget(rows_);
    column->addWidget(history_);
    // The stretch keeps the cards at the top when they are shorter than the scroll area.
    column->addStretch(1);
    // The content is handed to the scroll area only after all of it has been laid out.
    scroll_->setWidget(content);
}

MobileTransfers::~MobileTransfers() = default;

// Pushes the current home state into every part in order; the history rows come last, after Clear
// has been shown or hidden.
void MobileTransfers::refresh() {
    const HomeFields &f = controllers_.state->fields();
    const AppLocalizations &l10n = controllers_.state->l10n();
    folder_->setFolder(f.receivedFolder, actions_.onChangeFolder, l10n);
    folder_->showChange(f.receivedFolderChange);
    profiles_->setProfiles(f.syncConfigs, f.peers, f.runningSyncId, controllers_.sync->syncPaused(), l10n);
    clear_->setText(l10n.actionClear());
    // True if any row has left the transferring state; an empty list gives false, which hides
    // Clear.
    const bool finishedRows = std::any_of(f.transfers.cbegin(), f.transfers.cend(), [](const auto &row) {
        return row->status != TransferStatus::transferring;
    });
    // Clear goes once it has cleared: the focus stays with the history.
    rows_->focusHome()->setVisible(clear_, finishedRows);
    // Clear is enabled only when there is a clear callback to run.
    rows_->focusHome()->setEnabled(clear_, static_cast<bool>(actions_.onClear));
    rows_->setItems(f.transfers);
}

} // namespace quaylet
