#pragma once

// Small controls of the received-files browser's tool row and heading.
#include "app/screens/icons.h"

#include <QList>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace quaylet {

// One line of plain text cut at the end with "…".
class OneLineLabel : public QWidget {
    Q_OBJECT
public:
    explicit OneLineLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return text_; }
    void setColor(const QColor &color);
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

struct CategoryChipOption {
    icons::Icon icon;
    QString label; // tooltip and accessible name
    qint64 count = 0;
    bool selected = false;
    std::function<void()> onSelected;
};

// A row of filter chips showing an icon and a count each; the selected one is
// filled. It scrolls sideways when its room is too small. Updated in place,
// keeping focus.
class CategoryChips : public QScrollArea {
    Q_OBJECT
public:
    explicit CategoryChips(QWidget *parent = nullptr);
    void setOptions(const QList<CategoryChipOption> &options);
    QAbstractButton *chip(int index) const;
    int count() const { return int(chips_.size()); }

private:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QHBoxLayout *row_;
    QList<QToolButton *> chips_;
    std::vector<std::function<void()>> callbacks_;
};

// An icon button 34 wide and 40 high with a tooltip (also its accessible
// name); disabled while it has no action.
class ToolIconButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolIconButton(QWidget *parent = nullptr);
    void setAction(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip);

private:
    std::function<void()> onPressed_;
};

// A small turning ring, standing still when motion is reduced.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int size_;
    int angle_ = 0;
    int timer_ = 0;
};

} // namespace quaylet
