#pragma once

#include "app/screens/blinking.h"
#include "app/screens/icons.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace quaylet {

class NavigationDestination;
class TabButton;

// The narrow arrangement's bottom bar: one destination per tab, the icon over
// its label, the selected one on a tonal pill. Clicks, Space, Enter and
// Left/Right report destinationSelected; the owner answers with setSelected.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    struct Destination {
        BlinkingLook glyph;
        QString label;
    };

    explicit NavigationBar(QWidget *parent = nullptr);

    // Updates the destinations in place (a blinking glyph keeps its pulse).
    void setDestinations(const QList<Destination> &destinations, int selected);
    int selected() const { return selected_; }
    TabButton *destination(int index) const;
    Blinking *glyph(int index) const;

signals:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives every label the largest size at which none is cut, and the bar
    // the height of the tallest.
    void fitLabels();

    QList<NavigationDestination *> destinations_;
    int selected_ = -1;
    // What the labels were last fitted for; the home refreshes the bar at
    // every change of its state, and the fit only changes with these.
    struct Fit {
        QList<NavigationDestination *> destinations;
        QStringList labels;
        int width = -1;
        bool operator==(const Fit &) const = default;
    };
    Fit fitted_;
};

} // namespace quaylet
