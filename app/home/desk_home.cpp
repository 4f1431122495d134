/*
 * Builds and refreshes the wide home layout: a library pane with its own tab bar and page stack, a
 * divider, and a fixed-width white column holding the top bar and an aside tab bar over its own
 * stack. Tab clicks only tell the layout controller. refresh then reads the home state and the
 * layout controller, sets the tab lists again and shows the chosen pages. Each page is made
 * through the pane factory the first time its index is shown and is kept in library_ or aside_.
 * The received browser is discarded and made again when the received folder differs from the one
 * it was built for.
 */
#include "app/home/desk_home.h"

#include "app/home/home_state.h"
#include "app/home/layout_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/app_mark.h"
#include "app/screens/pane_tab_bar.h"
#include "app/screens/receiving_pill.h"
#include "app/screens/view_enums.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quaylet {

namespace {

constexpr int topBarHeight = 64;
constexpr int markSize = 36;
constexpr int libraryTabsWidth = 440;
// An ARGB value with full alpha, painted by divider as the colour of its one-pixel lines.
constexpr QRgb dividerColour = 0xFFE3E7F0;

// A frameless QFrame that fills its background with the palette's window colour, so it paints as a
// solid line. The orientation chooses which side is fixed to 1 pixel.
QFrame *divider(Qt::Orientation orientation, QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(dividerColour));
    line->setPalette(p);
    if (orientation == Qt::Vertical) line->setFixedWidth(1);
    else line->setFixedHeight(1);
    return line;
}

} // namespace

DeskHome::DeskHome(const detail::HomeControllers &controllers, const HomePaneFactory &panes, QWidget *parent)
    : QWidget(parent), controllers_(controllers), panes_(panes) {
    setObjectName(QStringLiteral("deskHome"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *library = new QWidget(this);
    library->setObjectName(QStringLiteral("libraryPane"));
    auto *libraryColumn = new QVBoxLayout(library);
    libraryColumn->setContentsMargins(0, 12, 0, 0);
    libraryColumn->setSpacing(4);
    libraryTabs_ = new PaneTabBar(library);
    libraryTabs_->setObjectName(QStringLiteral("libraryTabs"));
    libraryTabs_->setMaximumWidth(libraryTabsWidth);
    auto *tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(16, 0, 16, 0);
    tabsRow->addWidget(libraryTabs_);
    tabsRow->addStretch(1);
    libraryColumn->addLayout(tabsRow);
    libraryStack_ = new QStackedWidget(library);
    libraryColumn->addWidget(libraryStack_, 1);
    row->addWidget(library, 1);
    // A click only tells the layout controller, and the shown page changes on the next refresh.
    // The tab index is looked up in deskSources by position, so the tab order must match that
    // list.
    connect(libraryTabs_, &PaneTabBar::tabSelected, this, [layout = controllers_.layout](int index) {
        layout->selectDeskSource(deskSources.at(index));
    });

    row->addWidget(divider(Qt::Vertical, this));

    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("deskColumn"));
    // The column keeps a fixed width and an opaque white background of its own, set through the
    // palette because autoFillBackground paints QPalette::Window.
    column_->setFixedWidth(columnWidth);
    column_->setAutoFillBackground(true);
    QPalette white = column_->palette();
    white.setColor(QPalette::Window, Qt::white);
    column_->setPalette(white);
    auto *side = new QVBoxLayout(column_);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addWidget(buildTopBar());
    side->addWidget(divider(Qt::Horizontal, column_));
    asideTabs_ = new PaneTabBar(column_);
    asideTabs_->setObjectName(QStringLiteral("asideTabs"));
    auto *asideTabsRow = new QHBoxLayout;
    asideTabsRow->setContentsMargins(12, 12, 12, 4);
    asideTabsRow->addWidget(asideTabs_);
    side->addLayout(asideTabsRow);
    asideStack_ = new QStackedWidget(column_);
    side->addWidget(asideStack_, 1);
    row->addWidget(column_);
    // As with the library tabs, the index is mapped through asideTabs, and the page follows on the
    // next refresh.
    connect(asideTabs_, &PaneTabBar::tabSelected, this, [layout = controllers_.layout](int index) {
        layout->selectAsideTab(asideTabs.at(index));
    });
}

QWidget *DeskHome::buildTopBar() {
    auto *bar = new QWidget(column_);
    bar->setObjectName(QStringLiteral("deskTopBar"));
    bar->setFixedHeight(topBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(new AppMark(markSize, bar));
    QLabel *name = productNameLabel(bar);
    row->addWidget(name);
    pill_ = new ReceivingPill(bar);
    row->addWidget(pill_, 1);
    return bar;
}

void DeskHome::refresh() {
    const HomeFields &f = controllers_.state->fields();
    // The pill shows receiving only while receiving is on and loading the identity has not failed.
    pill_->setState(f.receiving && !f.identityFailed, f.deviceName);
    refreshLibrary();
    refreshAside();
}

void DeskHome::refreshLibrary() {
    const HomeFields &f = controllers_.state->fields();
    const AppLocalizations &l10n = controllers_.state->l10n();
    const int shown = tabIndexOf(deskSources, f.deskSource);
    libraryTabs_->setTabs(paneTabs(
                              deskSources,
                              [&l10n](DeskSource source) {
                                  return source == DeskSource::files ? l10n.navSend() : l10n.receivedTitle();
                              },
                              deskSourceIcon),
                          shown);
    const int receivedIndex = tabIndexOf(deskSources, DeskSource::received);
    // Nothing happens until the browser exists; once made, any difference between the folder it
    // was built for and the current received folder removes it.
    if (library_[receivedIndex] && browserFolder_ != f.receivedFolder) {
        // Another folder: a browser that starts at its top, not in the old one's sub-folder.
        QWidget *old = library_[receivedIndex];
        libraryStack_->removeWidget(old);
        // deleteLater defers the deletion to the event loop. Clearing both slots makes
        // libraryPageFor build a new browser and menu below.
        old->deleteLater();
        library_[receivedIndex] = nullptr;
        menus_[receivedIndex] = nullptr;
    }
    QWidget *page = libraryPageFor(shown);
    libraryStack_->setCurrentWidget(page);
    // Every menu made so far, shown or not, gets the current banner actions and stops blinking.
    const QList<AppMenuAction> actions = controllers_.layout->bannerActions();
    for (const QPointer<AppBannerMenu> &menu : menus_) {
        if (!menu) continue;
        menu->setActions(actions);
        menu->setBlinking(false);
    }
    refreshPane(page);
}

void DeskHome::refreshAside() {
    const AppLocalizations &l10n = controllers_.state->l10n();
    const std::optional<TransferBlink> blink = controllers_.layout->transferBlink();
    const int shown = tabIndexOf(asideTabs, controllers_.layout->shownAsideTab());
    asideTabs_->setTabs(paneTabs(
                            asideTabs,
                            [&l10n](AsideTab tab) {
                                return tab == AsideTab::devices ? l10n.devicesTitle() : l10n.navTransfers();
                            },
                            asideTabIcon,
                            [blink](AsideTab tab) {
                                return tab == AsideTab::transfers ? blink : std::optional<TransferBlink>();
                            }),
                        shown);
    QWidget *page = asidePageFor(shown);
    asideStack_->setCurrentWidget(page);
    refreshPane(page);
}

AppBannerMenu *DeskHome::libraryMenu(int index) const { return menus_[index]; }

// Makes the page on its first request. The new menu is offered to the pane factory, and a pane
// that shows it gives it a parent.
QWidget *DeskHome::libraryPageFor(int index) {
    if (library_[index]) return library_[index];
    auto *menu = new AppBannerMenu;
    menus_[index] = menu;
    QWidget *page;
    if (deskSources.at(index) == DeskSource::files) {
        page = panes_.sendPane(controllers_, true, menu);
    } else {
        page = panes_.receivedBrowser(controllers_, false, menu);
        // The folder recorded here is what refreshLibrary compares against to decide whether to
        // rebuild the browser.
        browserFolder_ = controllers_.state->fields().receivedFolder;
    }
    // A menu left without a parent was not placed by the pane; deleting it and clearing the slot
    // makes libraryMenu return null for that page.
    if (!menu->parentWidget()) {
        delete menu; // a pane that shows no trailing element
        menus_[index] = nullptr;
    }
    library_[index] = page;
    libraryStack_->addWidget(page);
    return page;
}

QWidget *DeskHome::asidePageFor(int index) {
    if (aside_[index]) return aside_[index];
    // Only the devices pane takes the side margin; the transfers pane is made with the controllers
    // alone.
    QWidget *page = asideTabs.at(index) == AsideTab::devices ? panes_.devicesPane(controllers_, asideMargin)
                                                             : panes_.transfersPane(controllers_);
    aside_[index] = page;
    asideStack_->addWidget(page);
    return page;
}

} // namespace quaylet
