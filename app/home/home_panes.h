#pragma once

#include "app/home/home_controllers.h"

#include <QWidget>
#include <functional>

namespace quaylet {

// A pane of the home screen. The frame calls refresh() once the pane is made,
// then at most once per frame (16 ms) while it shows, and right before it shows
// again. A pane reads the home state there and updates itself in place: an
// open menu, focus, selection and scroll positions survive. A pane never
// subscribes to the state itself.
class HomePane {
public:
    virtual ~HomePane() = default;
    virtual void refresh() = 0;
};

// Calls refresh() on a pane made by a factory below; nothing for any other widget.
void refreshPane(QWidget *pane);

// How the frame makes its four panes; tests give counting fakes.
struct HomePaneFactory {
    // "sendPane": `desk` in the wide arrangement, where `trailing` (the banner
    // menu) ends its tool row.
    std::function<QWidget *(const detail::HomeControllers &, bool desk, QWidget *trailing)> sendPane;
    // "receivedBrowser": `compact` in the narrow arrangement (the app bar holds
    // its tools, `trailing` is null); made anew when the received folder changes.
    std::function<QWidget *(const detail::HomeControllers &, bool compact, QWidget *trailing)> receivedBrowser;
    // "devicesPane", with its side margin (16 narrow, 32/3 in the side column).
    std::function<QWidget *(const detail::HomeControllers &, double margin)> devicesPane;
    // "transfersPane".
    std::function<QWidget *(const detail::HomeControllers &)> transfersPane;
};

// The application's panes. home_panes.cpp is the only file that names the pane
// classes; a pane not built yet is a placeholder with the pane's objectName.
HomePaneFactory standardHomePanes();
QWidget *makeSendPane(const detail::HomeControllers &controllers, bool desk, QWidget *trailing);
QWidget *makeReceivedBrowser(const detail::HomeControllers &controllers, bool compact, QWidget *trailing);
QWidget *makeDevicesPane(const detail::HomeControllers &controllers, double margin);
QWidget *makeTransfersPane(const detail::HomeControllers &controllers);

} // namespace quaylet
