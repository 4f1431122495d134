#pragma once

#include "app/home/transfer_item.h"
#include "app/screens/icons.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

namespace quaylet {

class Blinking;
class ElidedLabel;
class PaneTabButton;
class TabButton;

// One tab of a PaneTabBar.
struct PaneTab {
    icons::Icon icon;
    QString label;
    // Why the tab asks for attention, when its bar blinks for it: its glyph is
    // then the red transfers pulse instead of the icon in brand blue.
    std::optional<TransferBlink> blink;
};

// The segmented tab bar of the wide arrangement: a pale rounded strip of tabs
// of equal width, the selected one on a white raised background (the change
// slides in over 160 ms, on the screen scope's clock, at once under reduced
// motion). Each tab shows its glyph and its label on one line. A tap, Space or
// Enter on a tab emits tabSelected with its index, also for the tab already
// selected; Left and Right select the neighbouring tab. The bar never changes
// its selection itself: its owner answers with setTabs.
class PaneTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds selectionDuration{160};

    explicit PaneTabBar(QWidget *parent = nullptr);

    // Shows `tabs`, `selected` marked, updating the tabs in place (a glyph that
    // goes on blinking keeps its pulse).
    void setTabs(const QList<PaneTab> &tabs, int selected);
    int count() const { return static_cast<int>(tabs_.size()); }
    int selected() const { return selected_; }
    TabButton *tab(int index) const;
    Blinking *glyph(int index) const;
    ElidedLabel *label(int index) const;

signals:
    void tabSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PaneTabButton *> tabs_;
    int selected_ = -1;
};

// The tabs of a bar over `values`, in their order: each value's label and icon,
// and, for a bar that blinks, `blink` of the value.
template <typename Values, typename Label, typename Icon, typename Blink>
QList<PaneTab> paneTabs(const Values &values, Label label, Icon icon, Blink blink) {
    QList<PaneTab> tabs;
    for (const auto &value : values) tabs.append(PaneTab{icon(value), label(value), blink(value)});
    return tabs;
}

template <typename Values, typename Label, typename Icon>
QList<PaneTab> paneTabs(const Values &values, Label label, Icon icon) {
    return paneTabs(values, label, icon, [](const auto &) { return std::optional<TransferBlink>(); });
}

// The position of `value` in `values`; -1 when absent.
template <typename Values, typename T>
int tabIndexOf(const Values &values, const T &value) {
    int index = 0;
    for (const auto &v : values) {
        if (v == value) return index;
        ++index;
    }
    return -1;
}

} // namespace quaylet
