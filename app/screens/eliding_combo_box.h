#pragma once

#include <QComboBox>

namespace quaylet {

// A combo box whose current entry (a device's name) is cut at its end with
// "…" to the room the box has, rather than clipped: in a right-to-left
// window a clipped name would lose its start. The entries keep their text;
// the open list cuts them itself.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // The current entry's text as drawn at the box's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRoom(const QStyleOptionComboBox &option) const;
};

} // namespace quaylet
