/*
 * Builds the home screen's services from the platform and creates the home controllers over them.
 * A stacked layout shows a splash page until the home state reports the splash done, then switches
 * to the home layout for good. Start-up is queued to run once the event loop runs, state changes
 * drive rebuild, and Qt's application-state signal is filtered so the startup controller hears
 * only returns to the foreground. Destruction disposes the startup controller.
 */
#include "app/home/quaylet_home.h"

#include "app/devices/media_library_io.h"
#include "app/devices/video_frames_io.h"
#include "app/home/home_layout.h"
#include "app/home/home_services_io.h"
#include "app/home/receiving_services_io.h"
#include "app/home/home_state.h"
#include "app/home/splash_screen.h"
#include "app/home/startup_controller.h"
#include "platform/dialogs.h"
#include "app/screens/screen_scope.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStackedLayout>
#include <QUuid>

namespace quaylet {

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Dialogs and the folder picker are parented to the given context widget. The media library and
// video-frame reader are set only when the platform has method channels; otherwise they keep
// whatever HomeServices holds by default.
HomeServices productionServices(const AppPlatform &platform, QWidget *context) {
    HomeServices services;
    services.transfer = std::make_shared<ContextTransferService>(
        platform.transfer, std::make_shared<platform::DesktopFolderPicker>(context));
    services.ble = makeBleDiscovery(platform.bleRoles, *platform.transfer.clock);
    services.advertiser = std::make_shared<BleIdentityAdvertiser>(services.ble);
    services.dialogs = std::make_shared<WidgetDialogs>(context, platform.urlOpener);
    services.peerNetwork = std::make_shared<ContextPeerNetwork>(platform.transfer);
    services.pairingDialogs = std::make_shared<WidgetPairingDialogs>(context);
    services.receiveCode = std::make_shared<WidgetReceiveCodeDialog>(context);
    services.receivingDialogs = std::make_shared<WidgetReceivingDialogs>(context);
    services.folderOpener = std::make_shared<DesktopFolderOpener>(platform.urlOpener);
    services.preferences = platform.transfer.preferences;
    services.channels = platform.transfer.channels;
    services.clock = platform.transfer.clock;
    services.newUuid = newUuid;
    services.urlOpener = platform.urlOpener;
    services.uploader = std::make_shared<ContextUploader>(platform.transfer);
    services.sendDialogs = std::make_shared<WidgetSendDialogs>(context, platform.urlOpener);
    if (platform::MethodChannels *channels = platform.transfer.channels) {
        services.media = createPlatformMediaLibrary(*channels, platform.urlOpener);
        services.readVideoFrame = [channels](QString path) { return readVideoFrameFromPlatform(*channels, std::move(path)); };
    }
    services.syncPeers = std::make_shared<ContextSyncPeerCalls>(platform.transfer);
    services.syncFolders = std::make_shared<WorkerSyncFolderReader>();
    services.syncDialogs = std::make_shared<WidgetSyncDialogs>(context);
    // The widget is held through a QPointer, so the callback returns 0 once it is destroyed;
    // otherwise it prefers the enclosing ScreenScope's window width and falls back to the
    // top-level window's width.
    services.windowWidth = [context = QPointer<QWidget>(context)] {
        if (!context) return 0;
        const ScreenScope *scope = ScreenScope::maybeOf(context);
        return scope ? scope->windowSize().width() : context->window()->width();
    };
    return services;
}

} // namespace

QuayletHome::QuayletHome(const AppPlatform &platform, QWidget *parent)
    : QWidget(parent), controllers_(detail::HomeControllers::make(productionServices(platform, this))) {
    build();
}

QuayletHome::QuayletHome(HomeServices services, QWidget *parent)
    : QWidget(parent), controllers_(detail::HomeControllers::make(std::move(services))) {
    build();
}

// Runs before the members, the controllers among them, are destroyed.
QuayletHome::~QuayletHome() { controllers_.startup->dispose(); }

void QuayletHome::build() {
    setObjectName(QStringLiteral("quayletHome"));
    pages_ = new QStackedLayout(this);
    splash_ = new SplashScreen(this);
    splash_->setObjectName(QStringLiteral("splash"));
    layout_ = new HomeLayout(controllers_, standardHomePanes(), this);
    pages_->addWidget(splash_);
    pages_->addWidget(layout_);
    pages_->setCurrentWidget(splash_);

    connect(controllers_.state.get(), &detail::QuayletHomeState::changed, this, &QuayletHome::rebuild);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &QuayletHome::applicationStateChanged);
    // Start-up begins once the event loop runs, when the screen lies in its
    // window and can show what goes wrong.
    QMetaObject::invokeMethod(this, [startup = controllers_.startup] { startup->initState(); }, Qt::QueuedConnection);
}

void QuayletHome::rebuild() {
    const HomeFields &fields = controllers_.state->fields();
    // splash_ is a QPointer set to null after the first switch, so later state changes do nothing
    // here.
    if (fields.splashDone && splash_) {
        // The splash never comes back: it goes, and its animation with it.
        pages_->setCurrentWidget(layout_);
        splash_->deleteLater();
        splash_ = nullptr;
    }
}

// Example: the first Active sets wasActive_; Inactive then sets leftForeground_; the next Active
// clears it and reports resumed once. Non-active states before the first activation are ignored,
// so start-up is never reported as a resume.
void QuayletHome::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        if (wasActive_) leftForeground_ = true;
        return;
    }
    wasActive_ = true;
    if (!leftForeground_) return;
    leftForeground_ = false;
    controllers_.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
}

} // namespace quaylet
