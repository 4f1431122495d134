#pragma once

#include <QWidget>

namespace quaylet {

// A row of a short list that is picked as a whole: a click, Enter or Space
// activates it, Up and Down move the focus to the row above or below among
// its visible sibling rows, and the focused row shows a ring. A highlighted
// row has a light-blue ground.
class SelectableRow : public QWidget {
    Q_OBJECT
public:
    explicit SelectableRow(QWidget *parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusNeighbour(int step);

    bool highlighted_ = false;
};

} // namespace quaylet
