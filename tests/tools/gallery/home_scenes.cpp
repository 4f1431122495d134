// The home screen's frame in both arrangements (the scene's size decides:
// 1280 x 820 is the desk, 390 x 844 the narrow tabs), its chrome on its own,
// and the privacy page.
#include "scenes.h"

#include "app/home/desk_home.h"
#include "app/home/home_layout.h"
#include "app/home/home_state.h"
#include "app/home/layout_controller.h"
#include "app/home/narrow_home.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/legal.h"
#include "app/screens/navigation_stack.h"
#include "app/screens/pane_tab_bar.h"
#include "app/screens/receiving_pill.h"
#include "app/screens/screen_scope.h"
#include "app/screens/transfers_glyph.h"
#include "platform/errors.h"
#include "tests/support/idle_transfer_service.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace quaylet;

namespace {

// Every call completes at once and does nothing, so the home controllers can start and stop
// advertising inside a scene.
class IdleAdvertiser final : public IdentityAdvertiser {
public:
    QCoro::Task<void> startAdvertising(QrPeer) override { co_return; }
    QCoro::Task<void> stopAdvertising() override { co_return; }
    QCoro::Task<void> dispose() override { co_return; }
};

// Errors, notes and the legal page are swallowed; only the localizations are real, taken from home
// so texts follow the scene's language.
class SceneDialogs final : public HomeDialogs {
public:
    explicit SceneDialogs(QWidget *home) : home_(home) {}
    QCoro::Task<void> showActionableError(std::exception_ptr, QString, std::optional<QString>) override { co_return; }
    void showNote(const QString &) override {}
    const AppLocalizations &localizations() const override { return AppLocalizations::of(home_); }
    QCoro::Task<void> openLegalPage() override { co_return; }

private:
    QWidget *home_;
};

} // namespace

// Builds the home controllers on idle services and sets defaults, then lets the scene change any
// field: fields runs last, so the busy scene's long device name replaces the default one.
HomeLayout *gallery::homeFrame(QWidget *home, const std::function<void(HomeFields &)> &fields) {
    ScreenScope &scope = ScreenScope::of(home);
    HomeServices services;
    services.transfer = std::make_shared<testsupport::IdleTransferService>(QStringLiteral("/home/user/Documents/Quaylet Receipts"));
    services.advertiser = std::make_shared<IdleAdvertiser>();
    services.dialogs = std::make_shared<SceneDialogs>(home);
    services.clock = &scope.clock();
    // Read on every call, so the width is that of the window main created for the scene, 1280 or
    // 390.
    services.windowWidth = [&scope] { return scope.windowSize().width(); };
    // A constant id, so anything the controllers name with it is the same on every run.
    services.newUuid = [] { return QStringLiteral("gallery"); };
    const auto controllers = std::make_shared<detail::HomeControllers>(detail::HomeControllers::make(std::move(services)));
    controllers->state->update([&fields](HomeFields &f) {
        f.splashDone = true;
        f.deviceName = QStringLiteral("Kitchen Mac");
        f.receivedFolder = QStringLiteral("/home/user/Documents/Quaylet Receipts");
        fields(f);
    });
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout keeps the controllers alive as long as the scene.
    auto *homeLayout = new HomeLayout(*controllers, standardHomePanes());
    layout->addWidget(homeLayout);
    // Returned so a scene can reach the narrow or desk parts after building, as the menu scene
    // does.
    return homeLayout;
}

namespace {

HomeLayout *frame(QWidget *home, const std::function<void(HomeFields &)> &fields) { return gallery::homeFrame(home, fields); }

std::shared_ptr<TransferItem> runningSend() {
    auto row = std::make_shared<TransferItem>(QStringLiteral("1"), QStringLiteral("3 files"), QStringLiteral("Office Mac"), 4'000'000);
    // Set after construction so the row counts as a running transfer in the busy scene.
    row->status = TransferStatus::transferring;
    return row;
}

void homeScene(QWidget *home) {
    frame(home, [](HomeFields &) {});
}

void homeBusyScene(QWidget *home) {
    // Switches the desk to received files, the aside to transfers and the narrow tabs to index 1,
    // turns receiving off and adds one running send.
    frame(home, [](HomeFields &f) {
        f.deskSource = DeskSource::received;
        f.asideTab = AsideTab::transfers;
        f.mobileTab = 1;
        f.receiving = false;
        f.deviceName = QStringLiteral("A device with a really long name that cannot fit");
        f.transfers.append(runningSend());
    });
}

void homeMenuScene(QWidget *home) {
    HomeLayout *layout = frame(home, [](HomeFields &f) { f.mobileTab = 0; });
    // Open the banner menu once the frame is laid out and shown.
    QMetaObject::invokeMethod(layout, [layout] {
        AppBannerMenu *menu = layout->isNarrow() ? layout->narrowHome()->bannerMenu()
                                                 : layout->deskHome()->libraryMenu(0);
        if (!menu) return;
        // Aligns the popup's right edge with the menu's and puts its top at the menu's bottom: a
        // 40-wide menu with a 200-wide popup gives x = -160, so the popup opens leftward; compose
        // then draws it at that spot.
        menu->entries()->popup(menu->mapToGlobal(QPoint(menu->width() - menu->entries()->sizeHint().width(), menu->height())));
    }, Qt::QueuedConnection);
}

void chromeScene(QWidget *home) {
    // A layout of its own rather than the column helper of foundation_scenes, which lives in that
    // file's anonymous namespace; the spacing here is 14, not 12.
    auto *column = new QVBoxLayout(home);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    const auto caption = [column](const QString &text) {
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
    };
    caption(QStringLiteral("Tab bars: plain, and with the Transfers tab blinking"));
    const AppLocalizations &l10n = AppLocalizations::of(home);
    auto *plainTabs = new PaneTabBar;
    // Only the files source gets the send label; every other desk source gets the received title.
    plainTabs->setTabs(paneTabs(deskSources, [&l10n](DeskSource s) { return s == DeskSource::files ? l10n.navSend() : l10n.receivedTitle(); }, deskSourceIcon), 0);
    column->addWidget(plainTabs);
    auto *blinkTabs = new PaneTabBar;
    blinkTabs->setTabs(paneTabs(asideTabs, [&l10n](AsideTab t) { return t == AsideTab::devices ? l10n.devicesTitle() : l10n.navTransfers(); }, asideTabIcon,
                                [](AsideTab t) { return t == AsideTab::transfers ? std::optional(TransferBlink::inFlight) : std::nullopt; }),
                       1);
    blinkTabs->setMaximumWidth(324);
    column->addWidget(blinkTabs);

    caption(QStringLiteral("Receiving pills at 320, 140 and 40 pixels"));
    for (const int width : {320, 140, 40}) {
        auto *pill = new ReceivingPill;
        // Receiving is on at 320 and 40 and off at 140, and only the 320 pill names a device, so
        // 140 gets (false, none).
        pill->setState(width != 140, width == 320 ? std::optional<QString>(QStringLiteral("Kitchen Mac")) : std::nullopt);
        pill->setFixedWidth(width);
        column->addWidget(pill);
    }

    caption(QStringLiteral("Filter chips, compact buttons and the menu button"));
    auto *chips = new FilterChipRow;
    // Counts from 3 to 25,000 give chips of different widths; only the first has its flag set, and
    // every action is a no-op.
    chips->setOptions({{icons::Icon::apps, QStringLiteral("All"), 1234, true, [] {}},
                       {icons::Icon::photo, QStringLiteral("Photos"), 1000, false, [] {}},
                       {icons::Icon::videocam, QStringLiteral("Videos"), 25'000, false, [] {}},
                       {icons::Icon::photoAlbum, QStringLiteral("Quaylet album"), 3, false, [] {}}});
    column->addWidget(chips);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(compactActionButton(icons::Icon::selectAll, [] {}, QStringLiteral("Select all")));
    buttons->addWidget(compactActionButton(icons::Icon::viewList, [] {}, QStringLiteral("Detail view")));
    buttons->addWidget(compactActionButton(icons::Icon::deleteOutline, {}, QStringLiteral("Delete")));
    auto *menu = new AppBannerMenu;
    menu->setBlinking(true);
    buttons->addWidget(menu);
    // The same glyph with a finished blink and with none, side by side.
    buttons->addWidget(new Blinking(transfersGlyph(icons::Icon::swapVert, TransferBlink::finished, 24)));
    buttons->addWidget(new Blinking(transfersGlyph(icons::Icon::swapVert, std::nullopt, 24)));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

void legalScene(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    layout->addWidget(new QLabel(QStringLiteral("The home screen under the page.")));
    auto *page = new LegalPage(nullptr);
    // Pushed as the menu pushes it; the scene never awaits its closing.
    ScreenScope::of(home).navigation().push(page);
}

// These names must not repeat those of the other scene files, for the reason given in
// foundation_scenes.
const gallery::SceneRegistrar registered[] = {
    {"home", homeScene},
    {"home-busy", homeBusyScene},
    {"home-menu", homeMenuScene},
    {"chrome", chromeScene},
    {"legal-page", legalScene},
};

} // namespace
