#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quaylet {

// A pane's body that scrolls up and down only: `scroll` fills `pane` edge to
// edge, and `column` lays out `content`, which the caller gives to `scroll`
// (setWidget) once it is filled.
struct ScrollingColumn {
    QScrollArea *scroll;
    QWidget *content;
    QVBoxLayout *column;
};

ScrollingColumn scrollingColumn(QWidget *pane);

} // namespace quaylet
