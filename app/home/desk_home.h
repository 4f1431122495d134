#pragma once

#include "app/home/home_panes.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QStackedWidget;

namespace quaylet {

class AppBannerMenu;
class PaneTabBar;
class ReceivingPill;

// The arrangement of windows wider than 720 logical pixels: the library pane
// (My Files or Received files, each ending its tool row with the banner menu)
// beside a 348-wide column of the top bar (mark, name, receiving pill) over
// the Devices or Transfers pane. A pane is made the first time its tab is
// chosen; the received browser is made anew whenever the received folder
// changes, so that it starts at the new folder's top.
class DeskHome : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 348;
    // The side column's panes keep a third of 32 on each side.
    static constexpr double asideMargin = 32.0 / 3.0;

    DeskHome(const detail::HomeControllers &controllers, const HomePaneFactory &panes, QWidget *parent = nullptr);

    void refresh();

    PaneTabBar *libraryTabBar() const { return libraryTabs_; }
    PaneTabBar *asideTabBar() const { return asideTabs_; }
    ReceivingPill *receivingPill() const { return pill_; }
    QWidget *column() const { return column_; }
    QWidget *libraryPage(int index) const { return library_[index]; }
    QWidget *asidePage(int index) const { return aside_[index]; }
    // The banner menu at the end of a library page's tool row; none until made.
    AppBannerMenu *libraryMenu(int index) const;

private:
    QWidget *buildTopBar();
    void refreshLibrary();
    void refreshAside();
    QWidget *libraryPageFor(int index);
    QWidget *asidePageFor(int index);

    detail::HomeControllers controllers_;
    HomePaneFactory panes_;
    PaneTabBar *libraryTabs_ = nullptr;
    QStackedWidget *libraryStack_ = nullptr;
    std::array<QPointer<QWidget>, 2> library_;
    std::array<QPointer<AppBannerMenu>, 2> menus_;
    std::optional<QString> browserFolder_; // the received folder the browser was made for
    QWidget *column_ = nullptr;
    ReceivingPill *pill_ = nullptr;
    PaneTabBar *asideTabs_ = nullptr;
    QStackedWidget *asideStack_ = nullptr;
    std::array<QPointer<QWidget>, 2> aside_;
};

} // namespace quaylet
