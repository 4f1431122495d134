#pragma once

#include "app/screens/icons.h"

#include <QList>
#include <QString>
#include <QToolButton>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace quaylet {

class Blinking;

// One entry of the overflow menu.
struct AppMenuAction {
    icons::Icon icon;
    QString label;
    // What choosing the entry does. Empty while the operation is not
    // available yet: the entry is then shown disabled.
    std::function<void()> onSelected;
};

// The overflow menu of application actions: a compact 34 x 40 button whose
// glyph is the vertical dots, fading while `blinking` (see Blinking); its
// tooltip is the toolkit's "Show menu" in the screen's language. Clicking it,
// or Space on it, opens one 48-high entry per action, in order;
// choosing one closes the menu and runs the action. setActions updates the
// entries in place, so an open menu stays open across refreshes.
class AppBannerMenu : public QToolButton {
    Q_OBJECT
public:
    static constexpr QSize buttonSize{34, 40};
    static constexpr int glyphSize = 24;
    static constexpr int entryIconSize = 20;
    static constexpr int entryHeight = 48;

    explicit AppBannerMenu(QWidget *parent = nullptr);
    ~AppBannerMenu() override;

    void setActions(const QList<AppMenuAction> &actions);
    void setBlinking(bool blinking);
    bool blinking() const;

    QMenu *entries() const { return menu_; }
    // What a click or Space does.
    void openEntries();
    Blinking *glyph() const { return glyph_; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTooltip();

    QMenu *menu_;
    Blinking *glyph_;
    std::vector<std::function<void()>> callbacks_;
};

} // namespace quaylet
