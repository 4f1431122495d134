#pragma once

#include "app/home/home_panes.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QMenu;
class QStackedWidget;

namespace quaylet {

class AppBannerMenu;
class AppMark;
class CompactActionButton;
class ElidedLabel;
class NavigationBar;

// The arrangement of windows 720 logical pixels wide or less: an app bar
// (mark, title, the tab's tools, the banner menu), the page of the chosen tab,
// and the bottom navigation over the four tabs. A page is made the first time
// its tab is chosen and kept from then on.
class NarrowHome : public QWidget {
    Q_OBJECT
public:
    NarrowHome(const detail::HomeControllers &controllers, const HomePaneFactory &panes, QWidget *parent = nullptr);

    // Brings the bar, the tools and the shown page up to the home state.
    void refresh();

    QWidget *page(int tab) const { return pages_[tab]; }
    QLabel *productName() const { return productName_; }
    ElidedLabel *title() const { return title_; }
    AppBannerMenu *bannerMenu() const { return menu_; }
    NavigationBar *navigation() const { return navigation_; }
    CompactActionButton *mediaSelectButton() const { return mediaSelect_; }
    CompactActionButton *mediaViewButton() const { return mediaView_; }
    CompactActionButton *receivedSelectButton() const { return receivedSelect_; }
    CompactActionButton *receivedViewButton() const { return receivedView_; }
    CompactActionButton *deleteButton() const { return delete_; }
    CompactActionButton *moveButton() const { return move_; }
    QMenu *moveMenu() const { return moveMenu_; }

private:
    QWidget *buildAppBar();
    void refreshTools(int tab);
    void refreshNavigation(int tab);
    QWidget *pageFor(int tab);

    detail::HomeControllers controllers_;
    HomePaneFactory panes_;
    std::array<QPointer<QWidget>, 4> pages_;
    QStackedWidget *stack_ = nullptr;
    QWidget *productNameBox_ = nullptr;
    QLabel *productName_ = nullptr;
    ElidedLabel *title_ = nullptr;
    CompactActionButton *mediaSelect_ = nullptr;
    CompactActionButton *mediaView_ = nullptr;
    CompactActionButton *receivedSelect_ = nullptr;
    CompactActionButton *receivedView_ = nullptr;
    CompactActionButton *delete_ = nullptr;
    CompactActionButton *move_ = nullptr;
    QMenu *moveMenu_ = nullptr;
    AppBannerMenu *menu_ = nullptr;
    NavigationBar *navigation_ = nullptr;
};

} // namespace quaylet
