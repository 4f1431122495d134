/*
 * Builds the devices pane from three discovery buttons, a strip that shows and switches receiving,
 * a card listing the paired devices, and a note on apps for other systems. MobileDevices holds
 * shared pointers to the home state and to the pairing and receiving controllers. Buttons and rows
 * call into a controller and do not change their own display in answer. The display changes only
 * through refresh(), which reads the home fields into the glyph, the strip's texts, the switch and
 * ConnectedDeviceList::setPeers. setPeers keeps one row per device id across calls, reusing,
 * reordering and deleting rows rather than rebuilding the card.
 */
#include "app/screens/device_panes.h"

#include "app/home/home_controllers.h"
#include "app/home/home_state.h"
#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/build_settings.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/legal.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/clamped_text.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/elided_label.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/peer_label.h"
#include "app/screens/scrolling_column.h"
#include "app/screens/selectable_row.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Red of the receiving glyph when on; its glow is drawn in the same colour at lower alpha.
constexpr QRgb alertRed = 0xFFFF3B30;
// Grey for anything switched off: the glyph's ring, a disabled button's icon and label, and the
// empty-list icon.
constexpr QRgb mutedGrey = 0xFF9A9CA8;
constexpr QRgb mutedNoteBackground = 0xFFEEF0F5;
constexpr int discoverySpacing = 8; // between the three discovery buttons

using theme::rgb;

// Plain text, so a device name or translation containing markup is shown as written. A non-empty
// role sets the "role" property, which style sheets can select on.
QLabel *plainLabel(const QString &text, const QString &role, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!role.isEmpty()) label->setProperty("role", role);
    return label;
}

// A white card with a fine edge, so it reads as a card on the page's tint and
// on the desk's white column alike.
QString cardStyle(const char *objectName) {
    return QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 16px; }")
        .arg(QLatin1String(objectName), rgb(scheme::surfaceContainerHighest).name());
}

// A 1-pixel rule in the outline-variant colour, used above and below the card's rows.
QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(scheme::outlineVariant).name()));
    return line;
}

// A button with its icon and a label on one line: beside the icon while the
// label fits there, else under it; cut only when it fits neither way.
class IconTextButton : public QPushButton {
public:
    // Icon and label sit in one box layout between two stretches, so the pair stays centred in
    // either direction.
    IconTextButton(icons::Icon icon, const QString &label, QColor iconColor, QWidget *parent = nullptr)
        : QPushButton(parent), iconColor_(iconColor) {
        row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        row_->addStretch(1);
        glyph_ = icons::iconLabel(icon, glyphSize, iconColor);
        // Both children let mouse events through, so a press anywhere lands on the button itself.
        glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
        glyph_->setAlignment(Qt::AlignCenter);
        row_->addWidget(glyph_, 0, Qt::AlignCenter);
        label_ = elidedLine(13, QFont::DemiBold, rgb(scheme::primary), this);
        label_->setText(label);
        label_->setToolTipWhenCut(false); // the button has its own tooltip
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Its full width when there is room, down to an ellipsis when not.
        label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        row_->addWidget(label_, 0);
        row_->addStretch(1);
        // The button's own text stays empty, since the label child shows it, so the accessible
        // name carries the label instead.
        setAccessibleName(label);
        // Ignored width: the surrounding row's stretch factors share out the width, however long
        // the label is.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setStacked(false);
        showEnabled();
    }

    QString label() const { return label_->text(); }

    // Whether the label fits beside the icon in a button `width` wide.
    bool fitsBeside(int width) const {
        // Subtracts both side margins, the icon and the gap. A 120-wide button leaves 120 - 12 -
        // 18 - 4 = 86, so a label wanting 80 fits and one wanting 90 does not.
        return label_->sizeHint().width() <= width - 2 * besideMargin - glyphSize - besideSpacing;
    }

    void setStacked(bool stacked) {
        // Repeated calls with the same value return at once, which is why stacked_ starts as true.
        if (stacked == stacked_) return;
        stacked_ = stacked;
        row_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        row_->setContentsMargins(stacked ? 4 : besideMargin, stacked ? 6 : 0, stacked ? 4 : besideMargin, stacked ? 6 : 0);
        row_->setSpacing(stacked ? 2 : besideSpacing);
        label_->setAlignment(stacked ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // Stacked, the button is 10 pixels taller, to make room for the label under the icon.
        setMinimumHeight(stacked ? 54 : 44);
    }

protected:
    void changeEvent(QEvent *event) override {
        QPushButton::changeEvent(event);
        // Recolours on every enable change, because the icon and label take their colours from
        // showEnabled, not from the button's state.
        if (event->type() == QEvent::EnabledChange) showEnabled();
    }

private:
    void showEnabled() {
        const QColor text = isEnabled() ? rgb(scheme::primary) : rgb(mutedGrey);
        // When disabled, both icon and label turn grey. When enabled, the icon keeps the colour
        // given at construction and the label takes the primary colour.
        const QColor glyph = isEnabled() ? iconColor_ : rgb(mutedGrey);
        glyph_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(glyph.name()));
        label_->setColor(text);
    }

    static constexpr int glyphSize = 18;
    static constexpr int besideMargin = 6;
    static constexpr int besideSpacing = 4;

    QColor iconColor_;
    QBoxLayout *row_;
    QLabel *glyph_;
    ElidedLabel *label_;
    bool stacked_ = true; // the constructor lays it out side by side
};

// Auto-default is off, so the button never becomes the default of a dialog it sits in.
QPushButton *textButton(icons::Icon icon, const QString &text, QColor color, const QString &objectName) {
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setIcon(icons::toIcon(icon, 18, color));
    button->setAutoDefault(false);
    return button;
}

// What a press of a button calls; a button without a callback stays disabled.
void wire(QPushButton *button, std::function<void()> callback) {
    // The enabled state follows whether a callback was given; if one was, it runs on each click
    // and is disconnected when the button is destroyed.
    button->setEnabled(bool(callback));
    if (callback) QObject::connect(button, &QPushButton::clicked, button, std::move(callback));
}

QCoro::Task<void> runPairPicker(QPointer<QWidget> context, QList<QrPeer> peers,
                                std::function<QCoro::Task<void>(QrPeer, QrPeer)> onConnectPair) {
    // The QPointer is checked before the dialog opens; if the card has gone by then, nothing is
    // asked.
    if (!context) co_return;
    const auto answer = co_await chooseDevicesToConnect(context, peers);
    // A dismissed dialog or a missing callback ends the task without connecting.
    if (!answer || !onConnectPair) co_return;
    co_await onConnectPair(answer->first, answer->second);
}

} // namespace

// Matched case-insensitively on the platform name; any name not listed, including the empty one,
// gets the generic devices icon.
icons::Icon platformIcon(const QString &platform) {
    const QString name = platform.toLower();
    if (name == QLatin1String("android")) return icons::Icon::android;
    if (name == QLatin1String("ios")) return icons::Icon::phoneIphone;
    if (name == QLatin1String("macos")) return icons::Icon::desktopMac;
    if (name == QLatin1String("windows")) return icons::Icon::desktopWindows;
    if (name == QLatin1String("linux")) return icons::Icon::terminal;
    if (name == QLatin1String("web")) return icons::Icon::language;
    return icons::Icon::devicesOther;
}

// --- Receiving glyph and switch ------------------------------------------

ReceivingStatusGlyph::ReceivingStatusGlyph(bool on, QWidget *parent) : QWidget(parent), on_(on) {
    setObjectName(QStringLiteral("receivingGlyph"));
    // Fixed at the 44-pixel sizeHint, so the layout never squeezes the glow.
    setFixedSize(sizeHint());
}

void ReceivingStatusGlyph::setOn(bool on) {
    // Repaints only when the state actually changes.
    if (on == on_) return;
    on_ = on;
    update();
}

// Room around the 20-unit mark for the glow to fade out.
QSize ReceivingStatusGlyph::sizeHint() const { return {44, 44}; }

void ReceivingStatusGlyph::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    constexpr double radius = 10;
    if (on_) {
        // Two soft shadows of the red, each fading out within the widget.
        const double room = width() / 2.0;
        for (const auto &[blur, opacity] : {std::pair{14.0, 0.95}, std::pair{5.0, 0.8}}) {
            // Reach is the mark's radius plus the blur, capped at half the width. In a 44-wide
            // widget the outer pass reaches min(24, 22) = 22 and the inner one 15. The colour stop
            // at radius / reach (about 0.45 and 0.67) keeps the gradient solid under the mark and
            // fading beyond it.
            const double reach = std::min(radius + blur, room);
            QRadialGradient glow(centre, reach);
            QColor inner = rgb(alertRed);
            // Alpha 0.45 is scaled per pass: about 0.43 for the wide glow and 0.36 for the tight
            // one, the two adding up near the mark.
            inner.setAlphaF(0.45 * opacity);
            QColor outer = inner;
            outer.setAlphaF(0);
            glow.setColorAt(radius / reach, inner);
            glow.setColorAt(1, outer);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(centre, reach, reach);
        }
        painter.setBrush(rgb(alertRed));
        painter.drawEllipse(centre, radius, radius);
    } else {
        painter.setPen(QPen(rgb(mutedGrey), 2));
        painter.setBrush(Qt::NoBrush);
        // Off is a ring of radius 9 drawn with a 2-pixel pen, so its outer edge meets the same
        // 10-pixel circle as the filled mark.
        painter.drawEllipse(centre, radius - 1, radius - 1);
    }
}

QWidget *receivingStatusGlyph(bool on, QWidget *parent) { return new ReceivingStatusGlyph(on, parent); }

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent) {
    // Not checkable: a click emits clicked but does not flip on_, which only setOn changes.
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

QSize ToggleSwitch::sizeHint() const { return {56, 36}; }

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 48 by 28 track sits 4 pixels in from each edge of the 56 by 36 widget, leaving room for
    // the 3-pixel focus ring drawn outside it.
    const QRectF track(4, 4, 48, 28);
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(rgb(theme::brandBlue), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), 17, 17);
    }
    // When disabled, the track takes the off colour even while on.
    const QColor trackColour = !isEnabled() ? rgb(scheme::surfaceContainerHighest)
                               : on_        ? rgb(theme::brandBlue)
                                            : rgb(scheme::surfaceContainerHighest);
    painter.setPen(on_ ? Qt::NoPen : QPen(rgb(scheme::outline), 2));
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, 14, 14);
    const double thumb = on_ ? 20 : 14;
    // The thumb's centre sits 14 pixels from the track end it rests at: x = 52 - 14 = 38 when on
    // and 4 + 14 = 18 when off. Its diameter grows from 14 to 20 when on.
    const QPointF centre(on_ ? track.right() - 14 : track.left() + 14, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? rgb(scheme::onPrimary) : rgb(scheme::outline));
    // Opacity is set after the track is drawn, so only the thumb is dimmed when disabled.
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.drawEllipse(centre, thumb / 2, thumb / 2);
}

// --- Logos and the any-device note ----------------------------------------

QString osLogoAsset(const QString &name) { return QStringLiteral(":/assets/brand/os/%1.svg").arg(name); }

// The renderer is a child of the widget and loads the asset once; if the asset fails to load,
// isValid is false and paintEvent draws nothing.
OsLogo::OsLogo(const QString &asset, int size, QWidget *parent)
    : QWidget(parent), asset_(asset), size_(size), renderer_(new QSvgRenderer(asset, this)) {
    setObjectName(QStringLiteral("osLogo"));
    setFixedSize(size, size);
}

bool OsLogo::isValid() const { return renderer_->isValid(); }

QSize OsLogo::sizeHint() const { return {size_, size_}; }

void OsLogo::paintEvent(QPaintEvent *) {
    if (!renderer_->isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&painter, QRectF(0, 0, size_, size_));
}

namespace {

// Stretches go only between logos, so the first and last sit at the edges and the rest spread
// evenly. Each logo's tooltip is its asset name.
QHBoxLayout *logoRow(const QStringList &names, int size) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) row->addStretch(1);
        auto *logo = new OsLogo(osLogoAsset(names[i]), size);
        logo->setToolTip(names[i]);
        row->addWidget(logo);
    }
    return row;
}

} // namespace

AnyDeviceNote::AnyDeviceNote(const AppLocalizations &l10n, bool card, QUrl website, std::function<void()> onDownload,
                             QWidget *parent)
    : QFrame(parent), card_(card) {
    setObjectName(QStringLiteral("anyDeviceNote"));
    setProperty("card", card);
    // card picks the bordered white card; otherwise the note is a flat tinted panel with smaller
    // corners.
    setStyleSheet(card ? cardStyle("anyDeviceNote")
                       : QStringLiteral("QFrame#anyDeviceNote { background: %1; border-radius: 12px; }")
                             .arg(rgb(mutedNoteBackground).name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    QLabel *works = plainLabel(l10n.anyDeviceWorks(), QString());
    works->setObjectName(QStringLiteral("anyDeviceWorks"));
    // Its own font, not a style-sheet role: wrapping is measured in the font
    // it is drawn in from the start.
    QFont bold = works->font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    works->setFont(bold);
    column->addWidget(works);
    column->addWidget(plainLabel(l10n.anyDeviceDownload(), QStringLiteral("body")));

    // The link shows only the website's host, or the whole URL when it has no host.
    link_ = new QPushButton(website.host().isEmpty() ? website.toString() : website.host(), this);
    link_->setObjectName(QStringLiteral("websiteLink"));
    link_->setIcon(icons::toIcon(icons::Icon::language, 18, rgb(theme::brandBlue)));
    link_->setCursor(Qt::PointingHandCursor);
    link_->setAutoDefault(false);
    link_->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; padding: 4px 4px; "
                                        "text-align: left; font-weight: 500; }")
                             .arg(rgb(theme::brandBlue).name()));
    // Without onDownload, wire leaves the link disabled.
    wire(link_, std::move(onDownload));
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(link_);
    linkRow->addStretch(1);
    column->addLayout(linkRow);

    // Desktop and phone logos at 34 pixels, then, under the Linux text, distribution logos at 28.
    column->addLayout(logoRow({QStringLiteral("apple"), QStringLiteral("android"), QStringLiteral("windows"),
                               QStringLiteral("linux")},
                              34));
    column->addWidget(plainLabel(l10n.anyDeviceLinux(), QStringLiteral("body")));
    column->addLayout(logoRow({QStringLiteral("ubuntu"), QStringLiteral("debian"), QStringLiteral("fedora"),
                               QStringLiteral("archlinux"), QStringLiteral("opensuse")},
                              28));
}

// --- Discovery actions ----------------------------------------------------

DeviceDiscoveryActions::DeviceDiscoveryActions(const AppLocalizations &l10n, std::function<void()> onFindNearby,
                                               std::function<void()> onScanNetwork, std::function<void()> onShowReceive,
                                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("discoveryActions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *help = plainLabel(l10n.deviceActionHelp(), QStringLiteral("body"));
    help->setObjectName(QStringLiteral("deviceActionHelp"));
    column->addWidget(help);
    auto *row = new QHBoxLayout;
    row->setSpacing(discoverySpacing);
    struct Action {
        icons::Icon icon;
        QString label;
        QString tooltip;
        QString objectName;
        std::function<void()> onTap;
    };
    // The QR button's label is the fixed text "QR"; only its tooltip is localized.
    const Action actions[] = {
        {icons::Icon::bluetoothSearching, l10n.deviceNearbyText(), l10n.deviceNearbyTooltip(),
         QStringLiteral("findNearby"), std::move(onFindNearby)},
        {icons::Icon::lan, l10n.deviceNetworkText(), l10n.deviceNetworkTooltip(), QStringLiteral("scanNetwork"),
         std::move(onScanNetwork)},
        {icons::Icon::qrCode, QStringLiteral("QR"), l10n.showReceiveCode(), QStringLiteral("showReceive"),
         std::move(onShowReceive)},
    };
    for (const Action &action : actions) {
        auto *button = new IconTextButton(action.icon, action.label, rgb(theme::brandBlue));
        button->setObjectName(action.objectName);
        button->setToolTip(action.tooltip);
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setAutoDefault(false);
        wire(button, action.onTap);
        // Equal stretch gives the three buttons equal widths, which resizeEvent relies on when it
        // divides the width by their count.
        row->addWidget(button, 1);
        buttons_.append(button);
    }
    column->addLayout(row);
}

void DeviceDiscoveryActions::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The three look alike: all put the label under the icon when one has to.
    // Back beside it only with room to spare, so that a scroll bar coming and
    // going with the pane's height cannot flip them to and fro.
    const int count = int(std::max<qsizetype>(1, buttons_.size()));
    const int spare = stacked_ ? 6 : 0;
    // Each button's share of the width after the gaps, less 6 while stacked. At 400 wide the share
    // is (400 - 16) / 3 = 128, so stacked buttons unstack only if every label fits in 122.
    const int each = (width() - discoverySpacing * (count - 1)) / count - spare;
    stacked_ = std::any_of(buttons_.cbegin(), buttons_.cend(), [each](QPushButton *button) {
        // The cast holds because buttons_ only ever receives the IconTextButtons made in the
        // constructor.
        return !static_cast<IconTextButton *>(button)->fitsBeside(each);
    });
    for (QPushButton *button : buttons_) static_cast<IconTextButton *>(button)->setStacked(stacked_);
}

// --- Paired-device card ---------------------------------------------------

// One paired device: avatar, name, status, and a check mark while selected.
class ConnectedDeviceList::DeviceRow : public SelectableRow {
public:
    explicit DeviceRow(QWidget *parent) : SelectableRow(parent) {
        setMinimumHeight(60);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(12);
        avatar_ = new QLabel(this);
        avatar_->setTextFormat(Qt::PlainText);
        avatar_->setFixedSize(40, 40);
        avatar_->setAlignment(Qt::AlignCenter);
        avatar_->setFont(icons::iconFont(22));
        avatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                                   .arg(rgb(scheme::primaryContainer).name(), rgb(theme::brandBlue).name()));
        row->addWidget(avatar_);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        name_ = elidedLine(15, QFont::DemiBold, rgb(scheme::onSurface), this);
        name_->setObjectName(QStringLiteral("deviceName"));
        // The status wraps to a second line where a language needs it.
        status_ = new ClampedText(2, this);
        status_->setFont(theme::pixelFont(13, QFont::Normal));
        status_->setColor(rgb(scheme::onSurfaceVariant));
        status_->setObjectName(QStringLiteral("deviceStatus"));
        text->addWidget(name_);
        text->addWidget(status_);
        row->addLayout(text, 1);
        check_ = icons::iconLabel(icons::Icon::checkCircle, 22, rgb(theme::brandBlue), this);
        check_->setObjectName(QStringLiteral("selectedMark"));
        row->addWidget(check_);
    }

    // setPeers calls this for each row it keeps or creates, so the row's peer, check mark and
    // texts always match the latest list.
    void show(const QrPeer &peer, bool selected, bool testing, bool certificateChanged, const AppLocalizations &l10n) {
        peer_ = peer;
        setObjectName(QStringLiteral("deviceRow:") + peer.deviceId());
        setHighlighted(selected);
        avatar_->setText(icons::glyph(platformIcon(peer.platform())));
        name_->setText(oneLinePeerName(peer.deviceName()));
        // Status precedence: a running test wins over a changed certificate, which wins over the
        // ready text.
        status_->setText(testing              ? l10n.testingConnection()
                         : certificateChanged ? l10n.peerCertificateChanged()
                                              : l10n.peerPinnedReady());
        check_->setVisible(selected);
        // The accessible name is the raw device name passed through withoutIsolates, not the
        // one-line form shown.
        setAccessibleName(withoutIsolates(peer.deviceName()));
    }

    // Dereferences peer_ unchecked; setPeers calls show on each new row right after creating it,
    // so peer_ is set before the row can be activated.
    const QrPeer &peer() const { return *peer_; }

private:
    std::optional<QrPeer> peer_;
    QLabel *avatar_;
    ElidedLabel *name_;
    ClampedText *status_;
    QLabel *check_;
};

ConnectedDeviceList::ConnectedDeviceList(const AppLocalizations &l10n, Callbacks callbacks, QWidget *parent)
    : QFrame(parent), l10n_(l10n), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("deviceList"));
    setStyleSheet(cardStyle("deviceList"));
    focusHome_ = new FocusHome(this, 16);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(4);

    // A grid, so the actions can move between the title's right (row 0, column 1) and a row of
    // their own under it (row 1, right-aligned); arrangeHeader does the moving.
    header_ = new QGridLayout;
    header_->setContentsMargins(8, 0, 0, 0);
    header_->setHorizontalSpacing(6);
    header_->setVerticalSpacing(2);
    title_ = elidedLine(16, QFont::Bold, rgb(scheme::onSurface), this);
    title_->setText(l10n.devicesTitle());
    title_->setObjectName(QStringLiteral("deviceListTitle"));
    header_->addWidget(title_, 0, 0);
    header_->setColumnStretch(0, 1);
    headerActions_ = new QWidget(this);
    auto *actions = new QHBoxLayout(headerActions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    test_ = textButton(icons::Icon::networkCheck, l10n.actionTest(), rgb(theme::brandBlue), QStringLiteral("testPeer"));
    delete_ = textButton(icons::Icon::deleteOutline, l10n.actionDelete(), rgb(theme::brandBlue), QStringLiteral("removePeer"));
    // Compact, so the title keeps most of a narrow card; the ring of a
    // keyboard focus takes the place of a border always there, so nothing moves.
    for (QPushButton *button : {test_, delete_}) {
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; border: 2px solid transparent; }"
                                             "QPushButton[keyboardFocus=\"true\"] { border-color: %1; }")
                                  .arg(rgb(scheme::primary).name()));
    }
    actions->addWidget(test_);
    actions->addWidget(delete_);
    header_->addWidget(headerActions_, 0, 1);
    column->addLayout(header_);
    column->addWidget(divider(this));

    // Device rows go in here ahead of the empty-list row, which is never moved, ends up last, and
    // is shown only when there are no peers.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    emptyRow_ = new QWidget(this);
    emptyRow_->setObjectName(QStringLiteral("noDevicesRow"));
    auto *empty = new QHBoxLayout(emptyRow_);
    empty->setContentsMargins(14, 10, 14, 10);
    empty->setSpacing(12);
    empty->addWidget(icons::iconLabel(icons::Icon::devices, 24, rgb(mutedGrey)));
    QLabel *none = plainLabel(l10n.noDevicesYet(), QStringLiteral("body"));
    none->setObjectName(QStringLiteral("noDevicesYet"));
    empty->addWidget(none, 1);
    rows_->addWidget(emptyRow_);
    column->addLayout(rows_);

    column->addWidget(divider(this));
    connect_ = textButton(icons::Icon::link, l10n.pairTitle(), rgb(theme::brandBlue), QStringLiteral("connectTwo"));
    auto *connectRow = new QHBoxLayout;
    connectRow->addWidget(connect_);
    connectRow->addStretch(1);
    column->addLayout(connectRow);

    // Each handler resolves the selection at click time and does nothing when no listed peer is
    // selected or no callback is set.
    QObject::connect(test_, &QPushButton::clicked, this, [this] {
        if (const auto peer = selected(); peer && callbacks_.onTestPeer) callbacks_.onTestPeer(*peer);
    });
    QObject::connect(delete_, &QPushButton::clicked, this, [this] {
        if (const auto peer = selected(); peer && callbacks_.onRemovePeer) callbacks_.onRemovePeer(*peer);
    });
    QObject::connect(connect_, &QPushButton::clicked, this, [this] { openPairPicker(); });
    // An empty first pass sets the title, shows the empty row and puts the buttons in their
    // no-device state.
    setPeers({}, std::nullopt, std::nullopt);
}

void ConnectedDeviceList::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    arrangeHeader();
}

void ConnectedDeviceList::arrangeHeader() {
    const QMargins card = layout()->contentsMargins();
    const QMargins margins = header_->contentsMargins();
    const int room = width() - card.left() - card.right() - margins.left() - margins.right() -
                     headerActions_->sizeHint().width() - header_->horizontalSpacing();
    // Column 1 of row 0 holds the actions exactly when they sit beside the title.
    const bool beside = header_->itemAtPosition(0, 1) != nullptr;
    // Back beside the title only with room to spare, so that a scroll bar
    // coming and going with the card's height cannot flip it to and fro.
    const int spare = beside ? 0 : 16;
    // Moves only when the fit differs from the current place. A card 300 wide with card margins of
    // 8 and 8, a header margin of 8, actions 150 wide and spacing 6 leaves 120. A 110-wide title
    // then stays beside, but once under, it needs 110 + 16 = 126 and so stays under.
    if ((title_->sizeHint().width() + spare <= room) == beside) return;
    header_->removeWidget(headerActions_);
    if (beside) header_->addWidget(headerActions_, 1, 0, Qt::AlignRight);
    else header_->addWidget(headerActions_, 0, 1);
}

std::optional<QrPeer> ConnectedDeviceList::selected() const {
    // The id is looked up in peers_ each time, so a selected id that is no longer listed yields
    // none.
    if (!selectedPeerId_) return std::nullopt;
    for (const QrPeer &peer : peers_) {
        if (peer.deviceId() == *selectedPeerId_) return peer;
    }
    return std::nullopt;
}

QString ConnectedDeviceList::title() const { return title_->text(); }

QWidget *ConnectedDeviceList::rowOf(const QString &deviceId) const {
    const auto it = rowById_.find(deviceId);
    return it == rowById_.end() ? nullptr : it->second;
}

void ConnectedDeviceList::setPeers(const QList<QrPeer> &peers, const std::optional<QString> &selectedPeerId,
                                   const std::optional<QString> &testingPeerId,
                                   const QHash<QString, QString> &certificateMismatches) {
    peers_ = peers;
    selectedPeerId_ = selectedPeerId;
    testingPeerId_ = testingPeerId;
    certificateMismatches_ = certificateMismatches;
    const AppLocalizations &l10n = l10n_;
    const std::optional<QrPeer> chosen = selected();

    // Title: the devices heading when there are no peers, the selected device's name when one is
    // selected, otherwise a prompt to select one.
    title_->setText(peers_.isEmpty() ? l10n.devicesTitle()
                        : chosen         ? oneLinePeerName(chosen->deviceName())
                                         : l10n.selectADevice());
    arrangeHeader();
    // Test turns itself off while its test runs and Delete once its device
    // has gone: neither may pass the focus on (Delete follows Test).
    focusHome_->setEnabled(test_, chosen.has_value() && !testingPeerId_.has_value());
    focusHome_->setEnabled(delete_, chosen.has_value());
    // Connecting a pair needs at least two paired devices.
    focusHome_->setEnabled(connect_, peers_.size() >= 2);

    // Rows are kept by device id and put in the list's order.
    std::map<QString, DeviceRow *> kept;
    for (const QrPeer &peer : peers_) {
        if (kept.count(peer.deviceId())) continue; // one row per device
        DeviceRow *row = nullptr;
        // A kept row is taken out of rowById_, so whatever remains there afterwards belongs to
        // devices no longer listed.
        if (auto it = rowById_.find(peer.deviceId()); it != rowById_.end()) {
            row = it->second;
            rowById_.erase(it);
        } else {
            row = new DeviceRow(this);
            // The lambda captures the row pointer, not the peer, so activation reports the peer of
            // the row's latest show.
            QObject::connect(row, &SelectableRow::activated, this, [this, row] {
                if (callbacks_.onSelectPeer) callbacks_.onSelectPeer(row->peer());
            });
        }
        const auto mismatch = certificateMismatches_.constFind(peer.deviceId());
        // Marked as changed only when the recorded mismatch fingerprint equals the peer's current
        // one; a mismatch recorded against another fingerprint is ignored.
        const bool changed = mismatch != certificateMismatches_.cend() && *mismatch == peer.fingerprint();
        row->show(peer, chosen && chosen->deviceId() == peer.deviceId(), testingPeerId_ == peer.deviceId(), changed, l10n);
        kept[peer.deviceId()] = row;
    }
    // Rows of vanished devices are released, taken out of the layout and handed to deleteLater,
    // which defers deletion to the event loop, so a row whose own click led here is not destroyed
    // mid-call.
    for (auto &[id, row] : rowById_) {
        focusHome_->release(row);
        rows_->removeWidget(row);
        row->deleteLater();
    }
    rowById_ = std::move(kept);
    emptyRow_->setVisible(peers_.isEmpty());
    int index = 0;
    for (const QrPeer &peer : peers_) {
        // at() cannot fail here, because every listed id was put in kept above.
        DeviceRow *row = rowById_.at(peer.deviceId());
        // New rows are not yet in the layout, so indexOf gives -1 and they are inserted; kept rows
        // move only when out of place. Each insertion lands before the empty row, pushing it
        // further down.
        if (rows_->indexOf(row) != index) {
            rows_->removeWidget(row);
            rows_->insertWidget(index, row);
        }
        row->setVisible(true);
        ++index;
    }
    // Tab follows the card from top to bottom: rows made later would
    // otherwise come after everything else in the window.
    QWidget *previous = delete_;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget *row = rows_->itemAt(i)->widget();
        if (!row || row == emptyRow_) continue;
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    QWidget::setTabOrder(previous, connect_);
}

void ConnectedDeviceList::openPairPicker() {
    // Fire and forget: the task keeps running after this returns, with a copy of peers_ as it
    // stood at the click.
    runPairPicker(QPointer<QWidget>(this), peers_, callbacks_.onConnectPair);
}

// --- The pane ---------------------------------------------------------------

struct MobileDevices::Links {
    // Shared ownership keeps the state and controllers alive as long as the pane; the lambdas
    // below choose between strong and weak references themselves.
    std::shared_ptr<detail::QuayletHomeState> state;
    std::shared_ptr<detail::PairingController> pairing;
    std::shared_ptr<detail::ReceivingController> receiving;
};

MobileDevices::MobileDevices(const detail::HomeControllers &controllers, double margin, QWidget *parent)
    : QWidget(parent), links_(std::make_unique<Links>(Links{controllers.state, controllers.pairing, controllers.receiving})) {
    setObjectName(QStringLiteral("devicesPane"));
    const ScrollingColumn body = scrollingColumn(this);
    scroll_ = body.scroll;
    scroll_->setObjectName(QStringLiteral("devicesScroll"));
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    // The given margin is rounded to whole pixels and used for both sides.
    const int side = int(std::lround(margin));
    column->setContentsMargins(side, 16, side, 16);
    column->setSpacing(14);

    const auto pairing = links_->pairing;
    // The discovery and list callbacks hold the pairing controller strongly; the receiving
    // controller is held weakly and called only while it still exists.
    const std::weak_ptr<detail::ReceivingController> receiving = links_->receiving;
    const AppLocalizations &l10n = links_->state->l10n();
    column->addWidget(new DeviceDiscoveryActions(l10n, [pairing] { pairing->scanBle(); },
                                                 [pairing] { pairing->scanNetwork(); },
                                                 [receiving] {
                                                     if (auto r = receiving.lock()) r->showReceive();
                                                 },
                                                 content));
    column->addWidget(receivingStrip());
    list_ = new ConnectedDeviceList(
        l10n,
        {.onSelectPeer = [pairing](const QrPeer &peer) { pairing->selectPeer(peer); },
         .onTestPeer = [pairing](const QrPeer &peer) { pairing->testPeer(peer); },
         .onRemovePeer = [pairing](const QrPeer &peer) { pairing->removePeer(peer); },
         .onConnectPair = [pairing](QrPeer first, QrPeer second) {
             return pairing->connectPair(std::move(first), std::move(second));
         }},
        content);
    column->addWidget(list_);
    std::function<void()> openWebsite;
    // With no URL opener the callback stays empty, and the note's link stays disabled.
    if (platform::UrlOpener *opener = links_->state->services().urlOpener) {
        openWebsite = [opener] { openAppWebsite(opener); };
    }
    column->addWidget(new AnyDeviceNote(l10n, true, appWebsite(), std::move(openWebsite), content));
    column->addStretch(1);
    scroll_->setWidget(content);
}

MobileDevices::~MobileDevices() = default;

QWidget *MobileDevices::receivingStrip() {
    // Made without a parent; adding it to the column reparents it.
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("receivingStrip"));
    strip->setStyleSheet(cardStyle("receivingStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 10, 14, 10);
    row->setSpacing(10);
    // Starts off; refresh sets the real state.
    glyph_ = new ReceivingStatusGlyph(false, strip);
    row->addWidget(glyph_);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    receivingTitle_ = plainLabel({}, QStringLiteral("titleSmall"), strip);
    receivingTitle_->setObjectName(QStringLiteral("receivingTitle"));
    receivingHint_ = plainLabel({}, QStringLiteral("body"), strip);
    receivingHint_->setObjectName(QStringLiteral("receivingHint"));
    receivingHint_->setStyleSheet(QStringLiteral("font-size: 12px;"));
    text->addWidget(receivingTitle_);
    text->addWidget(receivingHint_);
    row->addLayout(text, 1);
    switch_ = new ToggleSwitch(strip);
    switch_->setObjectName(QStringLiteral("receivingSwitch"));
    // The switch shows the home state; a press asks the receiving controller,
    // whose change comes back with the next refresh.
    connect(switch_, &QAbstractButton::clicked, this, [receiving = std::weak_ptr(links_->receiving)] {
        if (auto r = receiving.lock()) r->toggleReceiving();
    });
    row->addWidget(switch_);
    return strip;
}

void MobileDevices::refresh() {
    const HomeFields &fields = links_->state->fields();
    const AppLocalizations &l10n = links_->state->l10n();
    // Receiving counts as on only when it is enabled and the identity did not fail.
    const bool on = fields.receiving && !fields.identityFailed;
    glyph_->setOn(on);
    receivingTitle_->setText(on ? l10n.receivingOn() : l10n.receivingOff());
    // A failed identity takes priority in the hint, then the on text, then the off text.
    receivingHint_->setText(fields.identityFailed ? l10n.receivingUnavailable()
                            : on                  ? l10n.receiveCodeScan()
                                                  : l10n.receiveCodeOff());
    switch_->setOn(on);
    // The switch shows no text, so its accessible name follows the strip's current title.
    switch_->setAccessibleName(receivingTitle_->text());
    // Passes the peers, the selection, the test in progress and the certificate mismatches
    // straight through; setPeers reconciles the rows.
    list_->setPeers(fields.peers, fields.selectedPeerId, fields.testingPeerId, fields.certificateMismatches);
}

} // namespace quaylet
