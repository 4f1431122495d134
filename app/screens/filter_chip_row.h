#pragma once

#include "app/screens/icons.h"

#include <QList>
#include <QScrollArea>
#include <QString>
#include <array>
#include <functional>

class QAbstractButton;
class QHBoxLayout;

namespace quaylet {

class FilterChip;
class ChipScrollArrow;

// One chip of a FilterChipRow.
struct FilterChipOption {
    icons::Icon icon;
    // Only the chip's tooltip (and accessible name); the chip shows the count.
    QString label;
    qint64 count = 0;
    bool selected = false;
    std::function<void()> onSelected;
};

// A row of filter chips. Each chip shows its icon at 18 and formatCount of
// its count; the selected one is filled. A click, Space or Enter calls the
// chip's onSelected, also on the chip already selected; the row never changes
// the selection itself. setOptions updates the chips in place, keeping focus
// and scroll position. Used by the send pane's media filters and the
// received-files categories.
//
// The chips fit their room when they can: tighter when the room is short.
// When even then they do not, the row scrolls sideways: an arrow stands over
// each edge past which chips lie hidden and brings the next one into view;
// the mouse wheel scrolls too, and a chip reached by Tab scrolls into view.
class FilterChipRow : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int chipHeight = 32;
    static constexpr int chipIconSize = 18;

    enum class Side { left, right };

    explicit FilterChipRow(QWidget *parent = nullptr);

    void setOptions(const QList<FilterChipOption> &options);
    int count() const { return static_cast<int>(chips_.size()); }
    // The chip at `index`, as a button (its text, tooltip and checked state).
    QAbstractButton *chip(int index) const;
    // The chips are drawn tighter to fit a short room.
    bool tight() const { return tight_; }
    // The arrow over the `side` edge; visible while chips lie hidden past it.
    QAbstractButton *scrollArrow(Side side) const;
    // Scrolls `chip` into view, clear of the arrows.
    void reveal(QWidget *chip);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tight or not, scrolling or not, for the room the row has now.
    void arrange();
    void updateArrows();
    int widthOfChips(bool tight) const;
    void revealNext(Side side);

    QHBoxLayout *row_;
    QList<FilterChip *> chips_;
    std::vector<std::function<void()>> callbacks_;
    std::array<ChipScrollArrow *, 2> arrows_{};
    bool tight_ = false;
};

} // namespace quaylet
