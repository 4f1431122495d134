/*
 * Builds the overflow button: a tool button with a centred Blinking glyph that pops up a QMenu
 * whose proxy style enlarges the entries. setActions reuses the menu's QActions by position and
 * keeps their callbacks in a parallel vector that each triggered slot reads when it fires. The
 * tooltip is looked up again from the enclosing LocalizationScope on every show and parent change.
 */
#include "app/screens/app_banner_menu.h"

#include "app/l10n/localization_scope.h"
#include "app/l10n/toolkit_labels.h"
#include "app/screens/blinking.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace quaylet {

namespace {

// Ink of the entry icons, the same whatever the menu's palette.
constexpr QRgb entryInk = 0xFF2A3447;

// The menu's entries 48 high with their icons at 20 pixels, whatever the style.
class MenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // QMenu sizes its entries' icons by the small-icon metric, so this sets them to 20.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        if (metric == PM_SmallIconSize) return AppBannerMenu::entryIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Separators keep the style's height; taller entries are never shrunk, and only short ones
        // are raised to 48.
        if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator)
            result.setHeight(std::max(result.height(), AppBannerMenu::entryHeight));
        return result;
    }
};

} // namespace

AppBannerMenu::AppBannerMenu(QWidget *parent) : QToolButton(parent), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("bannerMenu"));
    setFixedSize(buttonSize);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    // Popped up, never exec()'d: the application's one event loop keeps running.
    connect(this, &QToolButton::clicked, this, &AppBannerMenu::openEntries);
    auto *style = new MenuStyle;
    // setStyle does not take ownership, so the menu as parent deletes the style along with itself.
    style->setParent(menu_);
    menu_->setStyle(style);
    menu_->setObjectName(QStringLiteral("bannerMenuEntries"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    glyph_ = new Blinking(BlinkingLook{.active = false, .icon = icons::Icon::moreVert, .size = glyphSize}, this);
    layout->addWidget(glyph_, 0, Qt::AlignCenter);
    // At construction the parent may not yet sit under a scope; the show and parent-change events
    // look again.
    updateTooltip();
}

AppBannerMenu::~AppBannerMenu() = default;

void AppBannerMenu::setActions(const QList<AppMenuAction> &actions) {
    QList<QAction *> entries = menu_->actions();
    // Surplus entries go from the end: with 5 entries and 3 actions, the last 2 are deleted.
    while (entries.size() > actions.size()) {
        QAction *extra = entries.takeLast();
        menu_->removeAction(extra);
        delete extra;
    }
    callbacks_.resize(actions.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const AppMenuAction &action = actions[i];
        QAction *entry;
        if (i < entries.size()) {
            entry = entries[i];
        } else {
            entry = menu_->addAction(QString());
            // The slot captures the index, not the callback, so a reused entry runs whatever
            // setActions stored there last.
            connect(entry, &QAction::triggered, this, [this, i] {
                // A copy: the action may well hand this menu new actions.
                const auto run = callbacks_.at(i);
                if (run) run();
            });
        }
        // Labels may hold a device's host name; '&' must not become a mnemonic.
        QString label = action.label;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        entry->setText(label);
        QIcon icon = icons::toIcon(action.icon, entryIconSize, QColor::fromRgba(entryInk));
        entry->setIcon(icon);
        entry->setEnabled(static_cast<bool>(action.onSelected));
        callbacks_[i] = action.onSelected;
    }
}

void AppBannerMenu::openEntries() {
    // Below the button, its right edge under the button's (the menu sits at a
    // row's end); the menu moves itself to stay on the screen.
    const QPoint corner = mapToGlobal(QPoint(width(), height()));
    // For a button whose bottom-right corner is at (500, 140) and a menu 200 wide, the menu opens
    // at (300, 140).
    menu_->popup(QPoint(corner.x() - menu_->sizeHint().width(), corner.y()));
}

void AppBannerMenu::setBlinking(bool blinking) {
    // Read, change and write back, so the icon and size of the look stay as they are.
    BlinkingLook look = glyph_->look();
    look.active = blinking;
    glyph_->setLook(look);
}

bool AppBannerMenu::blinking() const { return glyph_->look().active; }

void AppBannerMenu::updateTooltip() {
    const LocalizationScope *scope = LocalizationScope::enclosing(this);
    // Without a scope above, the English label is used.
    const QString tooltip = toolkitLabels(scope ? QStringView(scope->localeName()) : QStringView(u"en")).showMenu;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void AppBannerMenu::showEvent(QShowEvent *event) {
    QToolButton::showEvent(event);
    updateTooltip();
}

void AppBannerMenu::changeEvent(QEvent *event) {
    QToolButton::changeEvent(event);
    // Reparenting can move the button under another scope with another language.
    if (event->type() == QEvent::ParentChange) updateTooltip();
}

} // namespace quaylet
