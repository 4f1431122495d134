/*
 * Builds and refreshes the narrow home arrangement: an app bar row, a stack of tab pages and the
 * bottom navigation bar. The constructor lays out the widgets once. After that, refresh reads the
 * home state and the layout controller and pushes the title, the tab's tool buttons, the banner
 * menu's actions, the navigation destinations and the current page into them. Navigation clicks go
 * to LayoutController::selectMobileTab, which writes the tab into the state; the widgets follow on
 * the next refresh. The pane factory makes each page on first use, and pages_ caches it.
 */
#include "app/home/narrow_home.h"

#include "app/home/home_state.h"
#include "app/home/layout_controller.h"
#include "app/home/navigation_bar.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/app_mark.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/elided_label.h"
#include "app/screens/transfers_glyph.h"
#include "app/screens/view_enums.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quaylet {

namespace {

constexpr int appBarHeight = 56;
constexpr int markSize = 30;
constexpr int navigationGlyphSize = 24;
constexpr QRgb titleInk = 0xFF7A8499;

// The photo library's tools show only for granted or limited access; any other access value hides
// them.
bool libraryReadable(MediaAccess access) { return access == MediaAccess::granted || access == MediaAccess::limited; }

} // namespace

NarrowHome::NarrowHome(const detail::HomeControllers &controllers, const HomePaneFactory &panes, QWidget *parent)
    : QWidget(parent), controllers_(controllers), panes_(panes) {
    setObjectName(QStringLiteral("narrowHome"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);
    navigation_ = new NavigationBar(this);
    column->addWidget(navigation_);
    // The lambda keeps its own copy of the layout controller's shared pointer. The bar's selection
    // itself changes only when refresh calls setDestinations.
    connect(navigation_, &NavigationBar::destinationSelected, this,
            [layout = controllers_.layout](int index) { layout->selectMobileTab(index); });
}

QWidget *NarrowHome::buildAppBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(appBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(new AppMark(markSize, bar));
    row->addSpacing(10);
    // The name and the gap before the title come and go together; a layout
    // puts the gap on the title's side in either direction.
    productNameBox_ = new QWidget(bar);
    auto *nameRow = new QHBoxLayout(productNameBox_);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(0);
    productName_ = productNameLabel(productNameBox_);
    nameRow->addWidget(productName_);
    nameRow->addSpacing(8);
    row->addWidget(productNameBox_);
    title_ = new ElidedLabel({}, bar);
    title_->setObjectName(QStringLiteral("appBarTitle"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(17);
    title_->setFont(titleFont);
    title_->setColor(QColor::fromRgba(titleInk));
    // The ignored horizontal policy lets the title shrink below its text width, so stretch factor
    // 1 gives it whatever room the bar has left.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title_, 1);
    row->addSpacing(4);
    mediaSelect_ = new CompactActionButton(bar);
    mediaView_ = new CompactActionButton(bar);
    receivedSelect_ = new CompactActionButton(bar);
    receivedView_ = new CompactActionButton(bar);
    delete_ = new CompactActionButton(bar);
    move_ = new CompactActionButton(bar);
    // The menu is a child of the move button and is destroyed with it. Its single entry starts
    // with no text, and refreshTools names it.
    moveMenu_ = new QMenu(move_);
    moveMenu_->setObjectName(QStringLiteral("moveMenu"));
    QAction *moveEntry = moveMenu_->addAction(QString());
    connect(moveEntry, &QAction::triggered, this, [layout = controllers_.layout] {
        // Nothing to move: the entry does nothing.
        if (layout->selectedReceivedCount() >= 1 && layout->operations.moveSelectedReceipts)
            layout->operations.moveSelectedReceipts(false);
    });
    // Every tool button is added here and only shown or hidden later, so their order in the bar is
    // fixed at construction.
    for (CompactActionButton *button : {mediaSelect_, mediaView_, receivedSelect_, receivedView_, delete_, move_}) {
        row->addWidget(button);
    }
    menu_ = new AppBannerMenu(bar);
    row->addWidget(menu_);
    return bar;
}

void NarrowHome::refresh() {
    const HomeFields &f = controllers_.state->fields();
    // Clamping keeps the index in 0 to 3 for the pages_ array and the tab checks: a stored 5 shows
    // the Transfers page, a stored -1 shows My Files.
    const int tab = std::clamp(f.mobileTab, 0, 3);
    // The product name leaves room for the long title of the Received tab.
    productNameBox_->setVisible(tab != 1);
    title_->setText(controllers_.layout->mobileTitle());
    refreshTools(tab);
    // Menu actions are rebuilt on every refresh, so the list/grid entry's label and the connected
    // operations follow the current state.
    menu_->setActions(controllers_.layout->bannerActions());
    menu_->setBlinking(controllers_.layout->bannerBlinks());
    refreshNavigation(tab);
    QWidget *page = pageFor(tab);
    stack_->setCurrentWidget(page);
    refreshPane(page);
}

void NarrowHome::refreshTools(int tab) {
    const HomeFields &f = controllers_.state->fields();
    const AppLocalizations &l10n = controllers_.state->l10n();
    const std::shared_ptr<detail::LayoutController> layout = controllers_.layout;
    const detail::LayoutOperations &ops = layout->operations;

    const bool media = tab == 0 && libraryReadable(f.mediaAccess);
    mediaSelect_->setVisible(media);
    mediaView_->setVisible(media);
    if (media) {
        // The button turns into Deselect all when every visible asset is already queued. Its
        // action still passes the visible media to selectVisibleMedia, which decides what to do
        // with them.
        const bool all = layout->allVisibleMediaQueued();
        mediaSelect_->setAction(all ? icons::Icon::deselect : icons::Icon::selectAll,
                                ops.selectVisibleMedia ? std::function<void()>([layout] {
                                    // The visible media are computed at click time, not at refresh
                                    // time, so a filter change in between is honoured.
                                    layout->operations.selectVisibleMedia(layout->visibleMedia());
                                })
                                                       : std::function<void()>(),
                                all ? l10n.actionDeselectAll() : l10n.actionSelectAll());
        // The view button shows the icon of the mode it switches to: the grid icon while in list
        // mode.
        mediaView_->setAction(f.sendListMode ? icons::Icon::gridView : icons::Icon::viewList,
                              [layout] { layout->toggleSendListMode(); },
                              f.sendListMode ? l10n.tooltipThumbnailView() : l10n.tooltipDetailView());
    }

    const bool received = tab == 1;
    for (CompactActionButton *button : {receivedSelect_, receivedView_, delete_, move_}) button->setVisible(received);
    // Off the Received tab the received tools are only hidden; their actions keep their last
    // values.
    if (!received) return;
    const bool all = layout->allVisibleReceivedSelected();
    receivedSelect_->setAction(all ? icons::Icon::deselect : icons::Icon::selectAll,
                               ops.selectAllReceipts ? std::function<void()>([layout] {
                                   // As with media, the visible received files are read when the
                                   // button is clicked.
                                   layout->operations.selectAllReceipts(layout->visibleReceivedFiles());
                               })
                                                     : std::function<void()>(),
                               all ? l10n.actionDeselectAll() : l10n.actionSelectAll());
    receivedView_->setAction(f.receivedListMode ? icons::Icon::gridView : icons::Icon::viewList,
                             [layout] { layout->toggleReceivedListMode(); },
                             f.receivedListMode ? l10n.tooltipThumbnailView() : l10n.tooltipDetailView());
    // Delete gets no action when the operation is missing or when nothing was selected at this
    // refresh.
    delete_->setAction(icons::Icon::deleteOutline,
                       ops.deleteSelectedReceipts && layout->selectedReceivedCount() > 0
                           ? std::function<void()>([layout] { layout->operations.deleteSelectedReceipts(); })
                           : std::function<void()>(),
                       l10n.actionDelete());
    // Move only opens the menu. The entry's own handler checks the selection again when it is
    // triggered.
    move_->setAction(icons::Icon::driveFileMove,
                     ops.moveSelectedReceipts ? std::function<void()>([this] {
                         // Maps the button's bottom-left corner to screen coordinates, so the
                         // popup opens just under the button.
                         moveMenu_->popup(move_->mapToGlobal(QPoint(0, move_->height())));
                     })
                                              : std::function<void()>(),
                     l10n.actionMoveSelected());
    // first() is the entry added in buildAppBar; setting its text on every refresh lets a language
    // change reach it.
    moveMenu_->actions().first()->setText(l10n.moveToFolder());
}

void NarrowHome::refreshNavigation(int tab) {
    const AppLocalizations &l10n = controllers_.state->l10n();
    const auto still = [](icons::Icon icon) {
        // Only the Transfers destination can blink; the other three get a still look at the
        // navigation glyph size.
        return BlinkingLook{.active = false, .icon = icon, .size = navigationGlyphSize};
    };
    // Destinations are listed in tab order 0 to 3, the same indices selectMobileTab, mobileTitle
    // and pageFor use.
    navigation_->setDestinations(
        {
            {still(icons::Icon::addPhotoAlternate), l10n.navSend()},
            {still(icons::Icon::gridView), l10n.navReceived()},
            {still(icons::Icon::devices), l10n.devicesTitle()},
            {transfersGlyph(asideTabIcon(AsideTab::transfers), controllers_.layout->transferBlink(), navigationGlyphSize),
             l10n.navTransfers()},
        },
        tab);
}

QWidget *NarrowHome::pageFor(int tab) {
    // QPointer becomes null once a page is deleted, so a deleted page is built again on the next
    // visit.
    if (pages_[tab]) return pages_[tab];
    QWidget *page = nullptr;
    switch (tab) {
    case 0:
        page = panes_.sendPane(controllers_, false, nullptr);
        break;
    case 1:
        page = panes_.receivedBrowser(controllers_, true, nullptr);
        break;
    case 2:
        page = panes_.devicesPane(controllers_, 16);
        break;
    default:
        page = panes_.transfersPane(controllers_);
        break;
    }
    pages_[tab] = page;
    // QStackedWidget::addWidget reparents the page, so the stack owns it from here on.
    stack_->addWidget(page);
    return page;
}

} // namespace quaylet
