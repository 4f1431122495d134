/*
 * Runs the received-files browser: build() creates the chips, tools, title, breadcrumb and a
 * three-page body once. setState() then takes each new ReceivedBrowserState. It works out whether
 * the file tree changed and may reset the open folder through setFolder(). Both paths end in
 * rebuild(). rebuild() recomputes the folder view and chip counts only when treeChanged_ is set,
 * recounts the selection, then refreshes the tools and the body. User actions leave only through
 * the callbacks, and presses, shortcuts and row activations are dropped while state_.busy is set.
 * A refresh runs as a coroutine that reaches the widget only through QPointer guards.
 */
#include "app/screens/received_browser.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/toolkit_labels.h"
#include "app/screens/icons.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/busy_spinner.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/elided_label.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/peer_label.h"
#include "app/screens/received_item_delegate.h"
#include "app/screens/received_items_model.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace quaylet {

namespace {

using theme::rgb;

// Builds a parented plain-text label with a pixel size, weight and colour; the colour goes through
// a style sheet, so any later style sheet on the label replaces it.
QLabel *plainLabel(const QString &objectName, int pixels, bool bold, QRgb color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(color).name()));
    return label;
}

// Maps each category to its localised chip name; photos reuses the permission string, and a value
// outside the switch gets an empty name.
QString categoryLabel(FileCategory category, const AppLocalizations &l10n) {
    switch (category) {
    case FileCategory::all: return l10n.filterAll();
    case FileCategory::photos: return l10n.permissionPhotos();
    case FileCategory::videos: return l10n.filterVideos();
    case FileCategory::docs: return l10n.filterDocs();
    case FileCategory::audio: return l10n.filterAudio();
    }
    return {};
}

// Keeps an awaited refresh from outliving nothing: it only touches the browser
// through a guard.
QCoro::Task<void> awaitRefresh(QPointer<MobileReceivedHome> browser, std::function<QCoro::Task<void>()> refresh,
                               std::function<void(bool)> setRunning) {
    // The flag is raised before the await, so updateTools() disables refresh for the whole run.
    setRunning(true);
    try {
        co_await refresh();
    } catch (...) {
        // The refresh reports its own failures.
    }
    // Reached even when the refresh throws, because the catch swallows it; skipped once the
    // browser is destroyed.
    if (browser) setRunning(false);
}

} // namespace

// The delegate keeps references to the model and previews, so it relies on model_ and previews_
// being declared, and so built, before delegate_; all three are parented to this.
MobileReceivedHome::MobileReceivedHome(ReceivedBrowserCallbacks callbacks, bool compact, QWidget *trailing, QWidget *parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), compact_(compact), model_(new ReceivedItemsModel(this)),
      previews_(new ReceivedPreviews(this)), delegate_(new ReceivedItemDelegate(*model_, *previews_, this)) {
    // Uses callbacks_ after the move, so the frame source comes from the stored copy.
    previews_->setVideoFrameSource(callbacks_.videoFrame);
    build(trailing);
}

MobileReceivedHome::~MobileReceivedHome() = default;

void MobileReceivedHome::build(QWidget *trailing) {
    setObjectName(QStringLiteral("receivedBrowser"));
    // No text is read here: a pane is made before it lies in its window (and
    // so under the localisation scope); the first refresh fills it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 14, 20, 10);
    outer->setSpacing(8);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    chips_ = new FilterChipRow(this);
    chips_->setObjectName(QStringLiteral("categoryChips"));
    // The chips are made now, blank until the first refresh names them, so
    // Tab reaches them before the tools as they read, not after everything.
    chips_->setOptions(QList<FilterChipOption>(qsizetype(fileCategories.size())));
    tools->addWidget(chips_, 1);
    // Each call appends to the tool row, so call order is both visual and tab order.
    const auto addTool = [this, tools](const char *name) {
        auto *button = new CompactActionButton(this);
        button->setObjectName(QString::fromLatin1(name));
        tools->addWidget(button);
        return button;
    };
    // In compact form these five pointers stay null; updateTools() touches them only under the
    // same !compact_ test.
    if (!compact_) {
        selectAll_ = addTool("selectAll");
        viewMode_ = addTool("viewMode");
        delete_ = addTool("delete");
        move_ = addTool("moveToFolder");
        openFolder_ = addTool("openFolder");
    }
    refresh_ = addTool("refresh");
    if (trailing) tools->addWidget(trailing);
    outer->addLayout(tools);

    title_ = new ElidedLabel({}, this);
    title_->setObjectName(QStringLiteral("title"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Bold);
    title_->setFont(titleFont);
    title_->setColor(rgb(scheme::onSurface));
    outer->addWidget(title_);

    // Kept hidden here; updateTools() shows it only in wide form when a folder path is known.
    folderPath_ = plainLabel(QStringLiteral("folderPath"), 12, false, scheme::onSurfaceVariant, this);
    folderPath_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    folderPath_->setVisible(false);
    outer->addWidget(folderPath_);

    breadcrumb_ = new QWidget(this);
    breadcrumb_->setObjectName(QStringLiteral("breadcrumb"));
    auto *crumbRow = new QHBoxLayout(breadcrumb_);
    crumbRow->setContentsMargins(0, 0, 0, 0);
    crumbRow->setSpacing(4);
    back_ = new CompactActionButton(breadcrumb_);
    back_->setObjectName(QStringLiteral("back"));
    crumbRow->addWidget(back_);
    crumbs_ = new ElidedLabel({}, breadcrumb_);
    crumbs_->setObjectName(QStringLiteral("crumbs"));
    crumbs_->setColor(rgb(scheme::onSurfaceVariant));
    crumbRow->addWidget(crumbs_, 1);
    // Hidden at the top level; updateTools() toggles it through focusHome_ whenever folder_ is
    // non-empty.
    breadcrumb_->setVisible(false);
    outer->addWidget(breadcrumb_);

    // Pages in order: loading (index 0), list, empty; updateBody() selects the loading page by
    // index 0, so it must be added first.
    body_ = new QStackedWidget(this);
    auto *loading = new QWidget(body_);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(36, loading), 0, Qt::AlignCenter);
    body_->addWidget(loading);

    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("receivedItems"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    // The viewport filter handles resizes (grid re-tiling) and mouse presses; the list filter
    // handles key presses.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // A click opens a folder row or toggles a file row.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &index) { activate(index.row(), true); });
    body_->addWidget(list_);

    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("receivedEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(icons::iconLabel(icons::Icon::photoLibrary, 48, rgb(scheme::outline), empty_), 0, Qt::AlignHCenter);
    emptyTitle_ = plainLabel(QStringLiteral("emptyTitle"), 18, true, scheme::onSurface, empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    emptyLayout->addWidget(emptyTitle_);
    emptyMessage_ = plainLabel(QStringLiteral("emptyMessage"), 14, false, scheme::onSurfaceVariant, empty_);
    emptyMessage_->setAlignment(Qt::AlignCenter);
    emptyMessage_->setWordWrap(true);
    emptyLayout->addWidget(emptyMessage_);
    emptyLayout->addStretch(2);
    body_->addWidget(empty_);
    outer->addWidget(body_, 1);

    auto *selectionRow = new QHBoxLayout;
    selectionRow->setSpacing(8);
    selection_ = plainLabel(QStringLiteral("selectionLine"), 13, false, scheme::onSurfaceVariant, this);
    selectionRow->addWidget(selection_);
    busySpinner_ = new BusySpinner(16, this);
    busySpinner_->setObjectName(QStringLiteral("busySpinner"));
    busySpinner_->setVisible(false);
    selectionRow->addWidget(busySpinner_);
    selectionRow->addStretch(1);
    outer->addLayout(selectionRow);

    // While a move or delete runs the browser takes no input: this covers it.
    busyShield_ = new QWidget(this);
    // Its geometry is kept equal to rect() in resizeEvent() and updateTools(), and it is raised
    // only while busy.
    busyShield_->setObjectName(QStringLiteral("busyShield"));
    busyShield_->setVisible(false);
    // Tools that go off once pressed (Delete, Refresh) and a move or delete
    // running leave the focus with the browser, never on the next control.
    focusHome_ = new FocusHome(this, 16);

    // WidgetWithChildrenShortcut fires only while focus is inside the browser; busy is checked at
    // press time, not when the shortcut is made.
    const auto shortcut = [this](QKeySequence keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, run] {
            if (!state_.busy) run();
        });
    };
    shortcut(QKeySequence(Qt::Key_F5), [this] { runRefresh(); });
    shortcut(QKeySequence::SelectAll, [this] {
        // Passes only the shown files: the open folder's files that match the category, not the
        // whole tree.
        if (!view_.files.isEmpty() && callbacks_.onSelectAll) callbacks_.onSelectAll(view_.files);
    });
    shortcut(QKeySequence(Qt::Key_Delete), [this] {
        if (selectedCount_ > 0 && callbacks_.onDelete) callbacks_.onDelete();
    });
    shortcut(QKeySequence(Qt::Key_Backspace), [this] {
        // Goes up one level; at the top, where folder_ is empty, nothing happens.
        if (!folder_.isEmpty()) setFolder(receivedParentFolder(folder_));
    });

    connect(previews_, &ReceivedPreviews::ready, this, [this](const QString &path) {
        // Model rows list folders first, then files, so the scan starts after the folder count;
        // only the first row with the ready path is repainted.
        for (int row = int(view_.folders.size()); row < model_->rowCount(); ++row) {
            if (model_->fileAt(row).path == path) {
                list_->update(model_->index(row));
                return;
            }
        }
    });
}

// Files compare by shared storage, not content, so an equal list built separately counts as
// changed and triggers a full rebuild.
bool ReceivedBrowserState::sameAs(const ReceivedBrowserState &other) const {
    // Shared lists are unchanged lists: any change to a copy detaches it.
    return files.isSharedWith(other.files) && picked == other.picked && loading == other.loading &&
           busy == other.busy && title == other.title && folderPath == other.folderPath && listMode == other.listMode &&
           category == other.category;
}

void MobileReceivedHome::setState(const ReceivedBrowserState &state) {
    // The pane is refreshed every frame while chunks arrive; an unchanged
    // state costs nothing however many files there are.
    if (shown_ && state.sameAs(state_)) return;
    // The first call always applies, even when the incoming state equals the default state_.
    shown_ = true;
    // A new received folder gives a fresh browser at the top.
    const bool newRoot = state_.folderPath && state.folderPath && *state_.folderPath != *state.folderPath;
    const bool sameTree = state.files.isSharedWith(state_.files) && state.category == state_.category;
    state_ = state;
    // Only ever sets the flag; rebuild() clears it.
    if (!sameTree) treeChanged_ = true;
    // At the top already, a plain rebuild() is enough.
    if (newRoot && !folder_.isEmpty()) {
        setFolder(QString());
        return;
    }
    // The open folder is gone (its last file deleted or moved): back to the top.
    if (!folder_.isEmpty() && !receivedFolderExists(state_.files, folder_)) {
        // setFolder() with a different folder marks the tree changed, rebuilds, scrolls up and
        // reports the change.
        setFolder(QString());
        return;
    }
    rebuild();
}

void MobileReceivedHome::setFolder(const QString &folder) {
    // Same folder: rebuild in place, with no scroll reset and no onFolderChanged.
    if (folder == folder_) {
        rebuild();
        return;
    }
    const QString left = folder_;
    folder_ = folder;
    treeChanged_ = true;
    rebuild();
    list_->scrollToTop();
    // Back up, the folder just left is the current item, so the keyboard
    // carries on from it.
    if (const int row = left.isEmpty() ? -1 : model_->rowOfKey(left + QLatin1Char('/')); row >= 0) {
        list_->setCurrentIndex(model_->index(row));
        list_->scrollTo(model_->index(row));
    }
    // Reported after the rebuild, so the callee sees the new view.
    if (callbacks_.onFolderChanged) callbacks_.onFolderChanged(folder_);
}

void MobileReceivedHome::rebuild() {
    // The folder view and the chip counts change only with the files, the
    // open folder or the category, not with the selection.
    if (treeChanged_) {
        treeChanged_ = false;
        // Category filtering applies to files only; sub-folders are always listed.
        view_ = receivedFolderView(state_.files, folder_);
        view_.files.removeIf([this](const LocalFile &file) { return !matchesCategory(state_.category, file); });
        view_.files.squeeze();
        // Counts cover the whole tree, not the open folder. With 10 files of which 3 are photos,
        // the All chip shows 10 and Photos shows 3.
        for (FileCategory category : fileCategories) {
            qint64 count = 0;
            if (category == FileCategory::all) {
                count = state_.files.size();
            } else {
                for (const LocalFile &file : std::as_const(state_.files)) count += matchesCategory(category, file) ? 1 : 0;
            }
            categoryCounts_[size_t(category)] = count;
        }
    }
    // Counts picked paths that exist in the tree; with 3 picked paths of which 2 are present, the
    // count is 2.
    selectedCount_ = 0;
    if (!state_.picked.isEmpty()) {
        for (const LocalFile &file : std::as_const(state_.files)) {
            if (state_.picked.contains(file.path)) ++selectedCount_;
        }
    }
    updateTools();
    updateBody();
}

void MobileReceivedHome::updateTools() {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    QList<FilterChipOption> options;
    for (FileCategory category : fileCategories) {
        // Options and their callbacks are rebuilt on every call, and labels are read from the
        // current localisation here.
        options.append({categoryIcon(category), categoryLabel(category, l10n), categoryCounts_[size_t(category)],
                        category == state_.category,
                        [this, category] {
                            if (!state_.busy && callbacks_.onCategoryChanged) callbacks_.onCategoryChanged(category);
                        }});
    }
    chips_->setOptions(options);

    // Every tool ignores presses while a move or delete runs.
    const auto unlessBusy = [this](std::function<void()> action) -> std::function<void()> {
        // An empty action stays empty, so present() disables the button; otherwise busy is checked
        // when pressed.
        if (!action) return {};
        return [this, action] {
            if (!state_.busy) action();
        };
    };
    // takeFrom runs before setAction disables the button, and giveBack after it enables it.
    const auto present = [this](CompactActionButton *button, icons::Icon icon, std::function<void()> action,
                                const QString &tooltip) {
        const bool enabled = static_cast<bool>(action);
        if (!enabled) focusHome_->takeFrom(button);
        button->setAction(icon, std::move(action), tooltip);
        if (enabled) focusHome_->giveBack(button);
    };
    if (!compact_) {
        // True only when files are shown and each one's path is picked; this flips the icon and
        // tooltip, while the press still sends the shown files.
        const bool allShownSelected =
            !view_.files.isEmpty() && std::all_of(view_.files.cbegin(), view_.files.cend(), [this](const LocalFile &file) {
                return state_.picked.contains(file.path);
            });
        present(selectAll_, allShownSelected ? icons::Icon::deselect : icons::Icon::selectAll,
                              unlessBusy(view_.files.isEmpty() || !callbacks_.onSelectAll
                                             ? std::function<void()>()
                                             : [this] { callbacks_.onSelectAll(view_.files); }),
                              allShownSelected ? l10n.actionDeselectAll() : l10n.actionSelectAll());
        // Always enabled, even without onListModeChanged; it reports the opposite of the current
        // mode.
        present(viewMode_, state_.listMode ? icons::Icon::gridView : icons::Icon::viewList, unlessBusy([this] {
                                 if (callbacks_.onListModeChanged) callbacks_.onListModeChanged(!state_.listMode);
                             }),
                             state_.listMode ? l10n.tooltipThumbnailView() : l10n.tooltipDetailView());
        // The selection is counted over the whole tree, so Delete and Move stay enabled for picks
        // outside the open folder.
        const bool anySelected = selectedCount_ > 0;
        present(delete_, icons::Icon::deleteOutline,
                           unlessBusy(anySelected ? callbacks_.onDelete : std::function<void()>()),
                           l10n.actionDelete());
        present(move_, icons::Icon::driveFileMove,
                         unlessBusy(anySelected ? callbacks_.onMove : std::function<void()>()),
                         l10n.moveToFolder());
        present(openFolder_, icons::Icon::folderOpen,
                               unlessBusy(callbacks_.onOpenFolder ? [this] { callbacks_.onOpenFolder(folder_); }
                                                                  : std::function<void()>()),
                               l10n.tooltipOpenFolder());
    }
    // Disabled while the list loads, while a refresh is in flight, or when no refresh callback
    // exists.
    present(refresh_, icons::Icon::refresh,
                        unlessBusy(state_.loading || refreshing_ || !callbacks_.onRefresh ? std::function<void()>()
                                                                                          : [this] { runRefresh(); }),
                        l10n.tooltipRefresh());

    // Always has an action; it is only reachable when the breadcrumb is visible.
    present(back_, icons::Icon::arrowBack, unlessBusy([this] { setFolder(receivedParentFolder(folder_)); }),
                     toolkitLabels(l10n.localeName()).back);
    title_->setText(state_.title);
    folderPath_->setVisible(!compact_ && state_.folderPath.has_value());
    // AlignAbsolute makes Left and Right literal, so the side is picked from isRightToLeft() to
    // land at the starting edge.
    if (state_.folderPath) {
        setTextInOwnDirection(folderPath_, *state_.folderPath);
        // Under the title, at the window's starting edge.
        folderPath_->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    // Back at the top, the back button goes with the breadcrumb.
    focusHome_->setVisible(breadcrumb_, !folder_.isEmpty());
    // Folder names from peers, each read as written; the trail runs in the
    // window's direction.
    QStringList crumbs = folder_.split(QLatin1Char('/'));
    // At the top, splitting yields one empty crumb, but the breadcrumb is hidden then.
    for (QString &crumb : crumbs) crumb = isolated(crumb);
    crumbs_->setText(crumbs.join(QStringLiteral(" / ")));
    selection_->setText(l10n.receivedSelected(quint64(selectedCount_)));
    busySpinner_->setVisible(state_.busy);
    // Acts only when busy flips: the shield is resized, shown or hidden, and focus is held by the
    // browser for the duration.
    if (state_.busy != busyShield_->isVisible()) {
        busyShield_->setGeometry(rect());
        busyShield_->setVisible(state_.busy);
        if (state_.busy) {
            busyShield_->raise();
            // The browser holds the keys meanwhile, and gives them back after.
            focusHome_->takeFrom(this);
        } else {
            focusHome_->giveBack(this);
        }
    }
}

// Three cases: loading with no files shows the spinner page; nothing in the open folder shows the
// empty page; otherwise the list is shown with its current item and scroll kept. Files that arrive
// while loading already go to the list.
void MobileReceivedHome::updateBody() {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    if (state_.loading && state_.files.isEmpty()) {
        body_->setCurrentIndex(0);
        return;
    }
    if (view_.folders.isEmpty() && view_.files.isEmpty()) {
        body_->setCurrentWidget(empty_);
        model_->setItems({}, {}, {});
        // A wholly empty tree gets the no-files text; files that are only filtered out get
        // category-specific text.
        if (state_.files.isEmpty()) {
            emptyTitle_->setText(l10n.receivedEmpty());
            emptyMessage_->setText(l10n.receivedEmptyHint());
        } else {
            emptyTitle_->setText(state_.category == FileCategory::photos   ? l10n.photoNonePhotos()
                                 : state_.category == FileCategory::videos ? l10n.photoNoneVideos()
                                                                          : l10n.photoNoneTitle());
            emptyMessage_->setText(l10n.libraryMore());
        }
        return;
    }
    // Key and scroll are captured before setItems() resets the model rows.
    const bool wasShown = body_->currentWidget() == list_;
    const QModelIndex current = list_->currentIndex();
    const QString currentKey = current.isValid() ? current.data(ReceivedItemsModel::KeyRole).toString() : QString();
    const int scroll = list_->verticalScrollBar()->value();
    const bool modeChanged = delegate_->listMode() != state_.listMode;
    delegate_->setListMode(state_.listMode);
    const int rowsBefore = model_->rowCount();
    model_->setItems(view_.folders, view_.files, state_.picked);
    // Only a mode change or the first fill re-tiles here; later width changes are handled in
    // eventFilter().
    if (modeChanged || rowsBefore == 0) layoutGrid();
    body_->setCurrentWidget(list_);
    if (!currentKey.isEmpty()) {
        const int row = model_->rowOfKey(currentKey);
        // The current item is restored by key; a key that is gone leaves whatever setItems() left.
        if (row >= 0 && list_->currentIndex().row() != row) list_->setCurrentIndex(model_->index(row));
    }
    // Scroll is restored only if the list was already showing in the same mode; after setFolder()
    // it is then reset to the top.
    if (wasShown && !modeChanged) list_->verticalScrollBar()->setValue(scroll);
}

// List mode clears the grid; icon mode derives the tile from gridWidth() and makes each cell the
// tile plus tileSpacing in both directions.
void MobileReceivedHome::layoutGrid() {
    if (state_.listMode) {
        list_->setViewMode(QListView::ListMode);
        list_->setGridSize(QSize());
        list_->setSpacing(0);
        list_->setWrapping(false);
    } else {
        list_->setViewMode(QListView::IconMode);
        list_->setWrapping(true);
        list_->setSpacing(0);
        const QSize tile = ReceivedItemDelegate::tileSize(gridWidth());
        delegate_->setTileSize(tile);
        // The last column needs no gap after it; the grid cell holds one.
        list_->setGridSize(tile + QSize(ReceivedItemDelegate::tileSpacing, ReceivedItemDelegate::tileSpacing));
    }
    // Forces the layout now, so the next paint and any scrollTo use the new cells.
    list_->doItemsLayout();
}

// The width the grid's cells must fit in. The icon view keeps room for its
// vertical scroll bar whether or not it shows, and wraps a row whose last cell
// reaches its last pixel; cells sized to the viewport alone would wrap one
// column early and leave a wide empty strip.
int MobileReceivedHome::gridWidth() const {
    // Space for the scroll bar is reserved unless the style overlays it, and 2 more pixels are
    // kept back; at least 1 is returned. A contents width of 400 with a 12-pixel bar gives 386.
    QScrollBar *bar = list_->verticalScrollBar();
    const bool overlaps = list_->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) != 0;
    const int reserved = overlaps ? 0 : list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return std::max(1, list_->contentsRect().width() - reserved - 2);
}

void MobileReceivedHome::activate(int row, bool openFolders) {
    // Row is -1 when the list has no current item, and that is rejected here.
    if (state_.busy || row < 0 || row >= model_->rowCount()) return;
    if (model_->isFolder(row)) {
        // Space passes false, so it does nothing on a folder row.
        if (openFolders) setFolder(model_->folderAt(row).path);
        return;
    }
    if (callbacks_.onToggle) callbacks_.onToggle(model_->fileAt(row));
}

void MobileReceivedHome::runRefresh() {
    // Refuses to overlap refreshes; updateTools() applies the same test to the button.
    if (refreshing_ || state_.loading || !callbacks_.onRefresh) return;
    // The setter guards on its own QPointer, so a refresh that ends after destruction never
    // touches the widget.
    awaitRefresh(QPointer<MobileReceivedHome>(this), callbacks_.onRefresh, [guard = QPointer<MobileReceivedHome>(this)](bool running) {
        if (!guard) return;
        guard->refreshing_ = running;
        guard->updateTools();
    });
}

void MobileReceivedHome::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Kept over the whole widget even while hidden, so it is already in place when shown.
    busyShield_->setGeometry(rect());
}

bool MobileReceivedHome::eventFilter(QObject *watched, QEvent *event) {
    // Re-tiles only in grid mode, and only when the computed tile differs from the current cell
    // minus spacing, so most resize steps cost nothing.
    if (watched == list_->viewport() && event->type() == QEvent::Resize && !state_.listMode) {
        const QSize tile = ReceivedItemDelegate::tileSize(gridWidth());
        if (tile != list_->gridSize() - QSize(ReceivedItemDelegate::tileSpacing, ReceivedItemDelegate::tileSpacing)) {
            layoutGrid();
        }
    }
    // The current item's ring follows the keyboard, not the mouse.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) list_->setProperty("keyboardFocus", false);
    // A key press sets the keyboardFocus property, and a viewport mouse press clears it.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        list_->setProperty("keyboardFocus", true);
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = list_->currentIndex().row();
        // Space and Enter are consumed, so the list's own key handling never sees them.
        if (key->key() == Qt::Key_Space) {
            activate(row, false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            activate(row, true);
            return true;
        }
    }
    // Every other event continues to the list as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace quaylet
