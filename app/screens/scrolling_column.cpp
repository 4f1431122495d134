#include "app/screens/scrolling_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quaylet {

ScrollingColumn scrollingColumn(QWidget *pane) {
    auto *outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own, where no focus would show: Tab goes to the
    // pane's controls, which scroll into view as they take it.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    return {scroll, content, new QVBoxLayout(content)};
}

} // namespace quaylet
