/*
 * Builds the Bluetooth LE scanner page, a back bar over a centred column: heading, hint, waiting
 * note, error box with Try again, list of found devices and a spinner. startScan opens a BleScan
 * and a timer. The scan's found and failed signals feed onFound and onFailed, which change found_,
 * error_, scanning_ and waitedLong_ and then call redraw, the one place that decides which parts
 * show. choose and leave stop the scan and pop the page off the navigation stack, with a device's
 * encoded identity or with nothing. openBleScannerPage awaits that pop.
 */
#include "app/screens/ble_scanner_page.h"

#include "app/devices/ble_discovery.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/toolkit_labels.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/elided_label.h"
#include "app/screens/error_dialog.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/navigation_stack.h"
#include "app/screens/peer_label.h"
#include "app/screens/screen_scope.h"
#include "app/screens/selectable_row.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quaylet {

namespace {

using namespace std::chrono_literals;

constexpr QRgb errorRed = 0xFFC62828;
constexpr QRgb amberGround = 0xFFFFF4DB;
constexpr QRgb amberText = 0xFF6B4E00;
const QString kSuggestion =
    QStringLiteral("Turn Bluetooth on, keep Quaylet open on both devices, and try scanning again.");
const QString kStatePrefix = QStringLiteral("Bad state: ");

QLabel *centredText(const QString &text, const QString &role, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("role", role);
    return label;
}

} // namespace

// A turning arc while the scan runs; it stands still when motion is reduced.
class BleScannerPage::Spinner : public QWidget {
public:
    // Each 50 ms tick turns the arc 18 degrees, so one full turn takes 20 ticks, one second. With
    // reduced motion no timer is made and the arc stays at angle 0. The setting is read once here.
    Spinner(platform::Clock &clock, bool reduceMotion, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("spinner"));
        setFixedSize(40, 40);
        if (!reduceMotion) {
            // The QPointer lets a tick that runs after the spinner is destroyed return before it
            // touches `this`. A hidden spinner skips the repaint.
            tick_ = clock.schedule(50ms, [self = QPointer<QWidget>(this), this] {
                if (!self || !isVisible()) return;
                angle_ = (angle_ + 18) % 360;
                update();
            }, true);
        }
    }
    ~Spinner() override {
        // Cancelling stops the clock from running the tick for a spinner that is gone.
        if (tick_) tick_->cancel();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt arc angles are in sixteenths of a degree and positive counter-clockwise. Negating
        // angle_ moves the start of the 270-degree arc clockwise as angle_ grows.
        painter.drawArc(QRectF(4, 4, 32, 32), -angle_ * 16, 270 * 16);
    }

private:
    std::shared_ptr<platform::TimerHandle> tick_;
    int angle_ = 0;
};

QString bleFailureMessage(const std::exception_ptr &error, const AppLocalizations &l10n) {
    // A null error is what startScan reports when there is no discovery object, so it gets the
    // generic text.
    if (!error) return l10n.bleUnavailable();
    try {
        // Rethrowing is how the exception's type is matched. A blank reason, or any other
        // exception type, falls through to the generic bleUnavailable text.
        std::rethrow_exception(error);
    } catch (const BluetoothUnavailableError &unavailable) {
        if (!unavailable.reason().trimmed().isEmpty()) return unavailable.reason();
    } catch (const platform::StateError &state) {
        QString reason = state.message();
        // Only the leading prefix is cut. For example, "Bad state: adapter off" becomes "adapter
        // off", while "Bad state: " alone leaves a blank reason.
        if (reason.startsWith(kStatePrefix)) reason.remove(0, kStatePrefix.size());
        if (!reason.trimmed().isEmpty()) return reason;
    } catch (...) {
    }
    return l10n.bleUnavailable();
}

// `parent` must already lie under the localizations and, if one exists, a ScreenScope. Both are
// looked up through it before this page is in the widget tree. Without a scope, motion counts as
// not reduced.
BleScannerPage::BleScannerPage(std::shared_ptr<BleDiscovery> discovery, platform::Clock &clock, QWidget *parent)
    : QWidget(parent), discovery_(std::move(discovery)), clock_(clock) {
    setObjectName(QStringLiteral("bleScanner"));
    setAutoFillBackground(true);
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    const ScreenScope *scope = ScreenScope::maybeOf(parent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    bar->setSpacing(8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(icons::toIcon(icons::Icon::arrowBack, 24, palette().color(QPalette::WindowText)));
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(44, 44);
    const QString backLabel = toolkitLabels(l10n.localeName()).back;
    back->setToolTip(backLabel);
    back->setAccessibleName(backLabel);
    // The back button takes the same path as Escape: leave stops the scan and pops the page only
    // if it is on top.
    connect(back, &QToolButton::clicked, this, &BleScannerPage::leave);
    bar->addWidget(back);
    auto *title = new QLabel(l10n.bleTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    bar->addWidget(title, 1);
    outer->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the page's controls, which scroll into view; a stop on the
    // scroll area itself would show no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(scroll);
    // Try again goes once pressed: the page's column keeps the focus.
    focusHome_ = new FocusHome(content, 16);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    // The page's text stays readable on a wide window.
    content->setMaximumWidth(640);

    column->addWidget(icons::iconLabel(icons::Icon::bluetoothSearching, 72, QColor::fromRgba(theme::brandBlue)), 0,
                      Qt::AlignHCenter);
    QLabel *heading = centredText(l10n.bleScanning(), QStringLiteral("dialogTitle"), content);
    heading->setObjectName(QStringLiteral("bleScanning"));
    column->addWidget(heading);
    QLabel *hint = centredText(l10n.bleHint(), QStringLiteral("body"), content);
    hint->setObjectName(QStringLiteral("bleHint"));
    column->addWidget(hint);

    // Hidden until the waiting timer fires with no device found and no error. The note's colours
    // come from the constants above through its style sheet.
    waitingNote_ = new QFrame(content);
    waitingNote_->setObjectName(QStringLiteral("waitingNote"));
    waitingNote_->setStyleSheet(QStringLiteral("QFrame#waitingNote { background: %1; border-radius: 12px; }"
                                               "QLabel { color: %2; font-size: 14px; }")
                                    .arg(QColor::fromRgba(amberGround).name(), QColor::fromRgba(amberText).name()));
    auto *waitingLayout = new QHBoxLayout(waitingNote_);
    waitingLayout->setContentsMargins(14, 12, 14, 12);
    QLabel *waiting = centredText(l10n.bleWaiting(), QString(), waitingNote_);
    waiting->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    waitingLayout->addWidget(waiting);
    column->addWidget(waitingNote_);

    errorBox_ = new QWidget(content);
    errorBox_->setObjectName(QStringLiteral("errorBox"));
    auto *errorLayout = new QVBoxLayout(errorBox_);
    errorLayout->setContentsMargins(0, 4, 0, 4);
    errorLayout->setSpacing(8);
    // Starts empty; redraw sets it from error_, or clears it when there is no error.
    errorText_ = centredText({}, QString(), errorBox_);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorText_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(errorRed).name()));
    errorLayout->addWidget(errorText_);
    tryAgain_ = new QPushButton(l10n.actionTryAgain(), errorBox_);
    tryAgain_->setObjectName(QStringLiteral("tryAgain"));
    tryAgain_->setIcon(icons::toIcon(icons::Icon::refresh, 18, QColor::fromRgba(theme::brandBlue)));
    tryAgain_->setProperty("variant", QStringLiteral("outlined"));
    tryAgain_->setAutoDefault(false);
    // Try again restarts through startScan, which clears the error but keeps the devices already
    // listed.
    connect(tryAgain_, &QPushButton::clicked, this, &BleScannerPage::startScan);
    errorLayout->addWidget(tryAgain_, 0, Qt::AlignHCenter);
    column->addWidget(errorBox_);

    // Stays hidden until the first device arrives. rows_ then gets one row per device, with a
    // separator line between rows.
    list_ = new QFrame(content);
    list_->setObjectName(QStringLiteral("foundDevices"));
    list_->setStyleSheet(QStringLiteral("QFrame#foundDevices { background: white; border: 1px solid #E3E1E9; border-radius: 16px; }"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(4, 4, 4, 4);
    rows_->setSpacing(0);
    column->addWidget(list_);

    // Parented to the content column, so it scrolls and hides with the rest of the page.
    spinner_ = new Spinner(clock_, scope && scope->reduceMotion(), content);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *centre = new QWidget(scroll);
    auto *centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    // Centred, as wide as the window allows up to 640.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The equal-factor stretches on both sides share whatever width the content cannot take beyond
    // its 640 maximum, which keeps the column centred.
    centreLayout->addStretch(0);
    centreLayout->addWidget(content, 1);
    centreLayout->addStretch(0);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);

    // The scan runs from the moment the page is built. The state fields start as scanning with no
    // error, so the first redraw shows the spinner.
    startScan();
}

BleScannerPage::~BleScannerPage() { stopScan(); }

void BleScannerPage::stopScan() {
    // Cancelling and dropping the timer keeps an old waiting timer from showing the note during a
    // new scan.
    if (timer_) timer_->cancel();
    timer_.reset();
    // Destroying the BleScan also ends its signal connections. startScan calls this first, so two
    // scans never run side by side.
    scan_.reset(); // stops discovery
}

void BleScannerPage::startScan() {
    stopScan();
    error_.reset();
    scanning_ = true;
    waitedLong_ = false;
    // Redraws before starting, so an error from the last scan goes and the spinner shows at once,
    // even if the scan fails right away.
    redraw();
    // A null discovery goes through the normal failure path with a null exception. It is logged as
    // having no Bluetooth layer and shown as bleUnavailable.
    if (!discovery_) {
        onFailed(nullptr);
        return;
    }
    scan_ = discovery_->scan();
    connect(scan_.get(), &BleScan::found, this, &BleScannerPage::onFound);
    connect(scan_.get(), &BleScan::failed, this, &BleScannerPage::onFailed);
    // Fires after waitingNoteAfter, 8 seconds, and shows the note only if the scan still has no
    // device and no error by then. The QPointer guards against the page being gone.
    timer_ = clock_.schedule(waitingNoteAfter, [self = QPointer(this)] {
        if (!self || !self->found_.isEmpty() || self->error_) return;
        self->waitedLong_ = true;
        self->redraw();
    });
}

void BleScannerPage::onFound(const QString &identityJson) {
    std::optional<QrPeer> peer;
    // An identity that no longer parses is dropped quietly, with no error shown.
    try {
        peer = QrPeer::parse(identityJson, clock_);
    } catch (const platform::FormatError &) {
        return; // expired since it was read
    }
    // Devices are kept once per deviceId, and the first sighting wins. A repeat with a changed
    // name adds no row and changes nothing.
    for (const QrPeer &known : found_) {
        if (known.deviceId() == peer->deviceId()) return;
    }
    found_.append(*peer);
    // Once a device is listed, the waiting note no longer applies, so it hides.
    waitedLong_ = false;
    addRow(*peer);
    redraw();
}

void BleScannerPage::onFailed(std::exception_ptr error) {
    // The log gets the technical description of the failure. The user sees the message from
    // bleFailureMessage.
    qDebug().noquote() << QStringLiteral("Quaylet BLE scan failed: ") +
                              (error ? platform::describeError(error) : QStringLiteral("no Bluetooth layer"));
    const QString message = bleFailureMessage(error, AppLocalizations::of(this));
    // Clearing scanning_ hides the spinner. The BleScan object itself stays until the next
    // stopScan.
    scanning_ = false;
    error_ = message;
    redraw();
    // Along with the inline error text, an error dialog shows the same message with the fixed
    // suggestion.
    showActionableError(this, error, message, kSuggestion);
}

void BleScannerPage::addRow(const QrPeer &peer) {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // count() includes separators as well as rows, so anything already in the list means this row
    // needs a line above it.
    if (rows_->count() > 0) {
        auto *line = new QFrame(list_);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; margin: 0 12px;").arg(QColor::fromRgba(scheme::outlineVariant).name()));
        rows_->addWidget(line);
    }
    auto *row = new SelectableRow(list_);
    row->setObjectName(QStringLiteral("found:") + peer.deviceId());
    row->setMinimumHeight(64);
    // The accessible name drops the isolate marks. The visible label uses the one-line form of the
    // name and elides it, with a tooltip only when the name is cut.
    row->setAccessibleName(withoutIsolates(peer.deviceName()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 10, 8);
    layout->setSpacing(12);
    QLabel *emblem = icons::iconLabel(icons::Icon::bluetoothConnected, 22, QColor::fromRgba(theme::brandBlue), row);
    emblem->setFixedSize(40, 40);
    emblem->setStyleSheet(emblem->styleSheet() + QStringLiteral("background: %1; border-radius: 20px;")
                                                     .arg(QColor::fromRgba(scheme::primaryContainer).name()));
    layout->addWidget(emblem);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *name = new ElidedLabel(oneLinePeerName(peer.deviceName()), row);
    name->setObjectName(QStringLiteral("deviceName"));
    QFont font = name->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    name->setColor(QColor::fromRgba(scheme::onSurface));
    name->setToolTipWhenCut(true);
    auto *ready = new QLabel(l10n.readyToConnect(), row);
    ready->setTextFormat(Qt::PlainText);
    ready->setStyleSheet(QStringLiteral("font-size: 13px; color: %1; background: transparent;")
                             .arg(QColor::fromRgba(scheme::onSurfaceVariant).name()));
    text->addWidget(name);
    text->addWidget(ready);
    layout->addLayout(text, 1);
    layout->addWidget(icons::iconLabel(icons::Icon::chevronRight, 24, QColor::fromRgba(scheme::onSurfaceVariant), row));
    // The lambda copies `peer`, so activating the row passes that device's identity even after
    // more devices have arrived.
    connect(row, &SelectableRow::activated, this, [this, peer] { choose(peer); });
    rows_->addWidget(row);
}

// The spinner shows only while scanning with nothing found, so it hides after the first device
// even though the scan goes on. The error box's visibility goes through focusHome_.
void BleScannerPage::redraw() {
    waitingNote_->setVisible(waitedLong_ && !error_);
    focusHome_->setVisible(errorBox_, error_.has_value());
    errorText_->setText(error_.value_or(QString()));
    list_->setVisible(!found_.isEmpty());
    spinner_->setVisible(found_.isEmpty() && scanning_);
}

void BleScannerPage::choose(const QrPeer &peer) {
    stopScan();
    // Popping only when this page is on top means a second activation, or one while another page
    // covers it, does nothing.
    if (NavigationStack *stack = NavigationStack::of(this); stack && stack->top() == this) stack->pop(peer.encoded());
}

void BleScannerPage::leave() {
    stopScan();
    if (NavigationStack *stack = NavigationStack::of(this); stack && stack->top() == this) stack->pop();
}

void BleScannerPage::keyPressEvent(QKeyEvent *event) {
    // Escape, Alt+Left and the Back key all leave without a device. Other keys go to QWidget's
    // default handling.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) ||
        event->key() == Qt::Key_Back) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QString>> openBleScannerPage(QWidget *context, std::shared_ptr<BleDiscovery> discovery) {
    ScreenScope &scope = ScreenScope::of(context);
    // The page belongs to the scope's navigation widget, and its clock is the scope's clock.
    auto *page = new BleScannerPage(std::move(discovery), scope.clock(), &scope.navigation());
    const QVariant answer = co_await scope.navigation().push(page);
    // An invalid answer means the page was popped without a value, such as by leave. Otherwise the
    // answer is the identity text passed to pop in choose.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}

} // namespace quaylet
