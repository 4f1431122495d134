#pragma once

#include "app/devices/media_library.h"
#include "app/home/transfer_item.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/view_enums.h"
#include "app/transfer/received_files.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quaylet {

inline constexpr int narrowLayoutMaxWidth = 720;

// The home screen's two arrangements: tabs for a window this wide or
// narrower, side-by-side panes for a wider one. The one rule every part of the
// home screen asks.
constexpr bool isNarrowLayout(int windowWidth) { return windowWidth <= narrowLayoutMaxWidth; }

} // namespace quaylet

namespace quaylet::detail {

class QuayletHomeState;
class ReceivingController;

// The operations of other controllers that the frame's app bar, menu and tabs
// call. Each stays empty until its controller exists and HomeControllers::make
// connects it; a control whose operation is empty shows disabled.
struct LayoutOperations {
    // Sending: the send-to-device dialog.
    std::function<void()> openChooseDevice;
    // Receiving: the receive code, renaming this device.
    std::function<void()> showReceive;
    std::function<void()> editDeviceName;
    // Received files: the files of the open folder and category, the selection.
    std::function<QList<LocalFile>()> visibleReceivedFiles;
    std::function<bool(const LocalFile &)> isReceivedSelected;
    std::function<int()> selectedReceivedCount;
    std::function<void(QList<LocalFile>)> selectAllReceipts;
    std::function<void()> deleteSelectedReceipts;
    std::function<void(bool)> moveSelectedReceipts;
    // Photo library: reloading it, whether an item is queued, queueing items.
    std::function<void()> loadMedia;
    std::function<bool(const MediaAsset &)> isMediaAssetQueued;
    std::function<void(QList<MediaAsset>)> selectVisibleMedia;
};

// The state side of the home screen's frame: which tab and arrangement show,
// the list/grid switch, the transfers blink and the banner menu's actions.
class LayoutController : public std::enable_shared_from_this<LayoutController> {
public:
    LayoutController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<ReceivingController> receiving);

    LayoutOperations operations;

    // The window is 720 logical pixels wide or less.
    bool narrow() const;

    // Narrow tabs: 0 My Files, 1 Received, 2 Devices, 3 Transfers. My Files
    // reloads the photo library, Received lists the received files again.
    void selectMobileTab(int index);
    QString mobileTitle() const;
    void selectDeskSource(DeskSource source);
    // The user's choice of the side column; it shows at once, also during a
    // sync run.
    void selectAsideTab(AsideTab tab);
    // The side column's tab: Transfers from the moment a sync run starts until
    // the user chooses a tab or the run ends; the user's choice otherwise.
    AsideTab shownAsideTab();

    // The received files show (narrow: the Received tab; wide: the received
    // view of the library pane).
    bool showingReceived() const;
    // The list mode of the view that shows, and its switch.
    bool listMode() const;
    void toggleListMode();
    void toggleSendListMode();
    void toggleReceivedListMode();

    std::optional<TransferBlink> transferBlink() const;

    // The six entries of the banner menu, in order.
    QList<AppMenuAction> bannerActions();
    // The narrow banner menu blinks on My Files while no device is paired.
    bool bannerBlinks() const;

    // What the narrow app bar's select buttons act on.
    QList<MediaAsset> visibleMedia() const;
    bool allVisibleMediaQueued() const;
    QList<LocalFile> visibleReceivedFiles() const;
    bool allVisibleReceivedSelected() const;
    int selectedReceivedCount() const;

private:
    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<ReceivingController> receiving_;
    std::optional<QString> seenSyncRun_;
    bool asideHeldForSync_ = false;
};

} // namespace quaylet::detail
