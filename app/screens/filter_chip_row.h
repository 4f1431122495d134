#pragma once

#include "app/screens/icons.h"

#include <QList>
#include <QScrollArea>
#include <QString>
#include <functional>

class QAbstractButton;
class QHBoxLayout;

namespace quaylet {

class FilterChip;

// One chip of a FilterChipRow.
struct FilterChipOption {
    icons::Icon icon;
    // Only the chip's tooltip (and accessible name); the chip shows the count.
    QString label;
    qint64 count = 0;
    bool selected = false;
    std::function<void()> onSelected;
};

// A row of filter chips that scrolls sideways when it is wider than its room
// (the mouse wheel scrolls it too). Each chip shows its icon at 18 and
// formatCount of its count; the selected one is filled. A click, Space or
// Enter calls the chip's onSelected, also on the chip already selected; the
// row never changes the selection itself. setOptions updates the chips in
// place, keeping focus and scroll position. Used by the send pane's media
// filters and the received-files categories.
class FilterChipRow : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int chipHeight = 32;
    static constexpr int chipIconSize = 18;

    explicit FilterChipRow(QWidget *parent = nullptr);

    void setOptions(const QList<FilterChipOption> &options);
    int count() const { return static_cast<int>(chips_.size()); }
    // The chip at `index`, as a button (its text, tooltip and checked state).
    QAbstractButton *chip(int index) const;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QHBoxLayout *row_;
    QList<FilterChip *> chips_;
    std::vector<std::function<void()>> callbacks_;
};

} // namespace quaylet
