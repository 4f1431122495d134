#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace gallery {

// One text on screen that does not show whole: cut with "…", wider or taller
// than its room, or reaching past a parent that clips it.
struct CutText {
    QString where; // the widget's objectName, or its class, under its nearest named parent
    QString name;  // the widget's own objectName
    QString text;
};

// Every visible text of `root` and its children that is cut.
QList<CutText> cutTexts(QWidget *root);

} // namespace gallery
