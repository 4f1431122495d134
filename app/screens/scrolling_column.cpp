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
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    return {scroll, content, new QVBoxLayout(content)};
}

} // namespace quaylet
