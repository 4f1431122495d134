#include "app/screens/filter_chip_row.h"

#include "app/screens/formatters.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/theme.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

namespace quaylet {

namespace {

constexpr QRgb selectedFill = 0xFFE4ECFF;
constexpr QRgb selectedBorder = 0xFF326BFF;
constexpr QRgb outline = 0xFFD5DBE7;
constexpr QRgb ink = 0xFF2A3447;

// The room around a chip's icon and count: as designed, and tighter for a
// short room.
struct ChipPadding {
    int lead, gap, trail, spacing;
};
constexpr ChipPadding roomyPadding{12, 6, 14, 8};
constexpr ChipPadding tightPadding{8, 4, 9, 4};

// An arrow stands over this much of the row's edge.
constexpr int arrowWidth = 40;
constexpr int arrowButton = 28;

FilterChipRow *rowOf(QWidget *chip) {
    for (QWidget *w = chip->parentWidget(); w; w = w->parentWidget()) {
        if (auto *row = qobject_cast<FilterChipRow *>(w)) return row;
    }
    return nullptr;
}

} // namespace

// A chip: icon and count on a rounded outline, filled while selected. Its
// check state only shows the selection (a click reports, never toggles).
class FilterChip : public QToolButton {
public:
    explicit FilterChip(QWidget *parent) : QToolButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(FilterChipRow::chipIconSize, FilterChipRow::chipIconSize));
        setFixedHeight(FilterChipRow::chipHeight);
        setAutoRaise(true);
    }

    void present(const FilterChipOption &option) {
        if (!hasIcon_ || option.icon != icon_) {
            setIcon(icons::toIcon(option.icon, FilterChipRow::chipIconSize, QColor::fromRgba(theme::brandBlue)));
            icon_ = option.icon;
            hasIcon_ = true;
        }
        if (text() != formatCount(option.count)) updateGeometry();
        setText(formatCount(option.count));
        setToolTip(option.label);
        setAccessibleName(option.label);
        setAccessibleDescription(text());
        setChecked(option.selected);
    }

    void setTight(bool tight) {
        if (tight == tight_) return;
        tight_ = tight;
        updateGeometry();
        update();
    }

    int widthFor(bool tight) const {
        const ChipPadding &pad = tight ? tightPadding : roomyPadding;
        return pad.lead + FilterChipRow::chipIconSize + pad.gap + fontMetrics().horizontalAdvance(text()) + pad.trail;
    }

protected:
    void nextCheckState() override {}

    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override {
        QToolButton::focusInEvent(event);
        // Reached by keyboard, a chip scrolls into view. A click leaves the
        // row where it is, so that the chip stays under the pointer.
        if (event->reason() == Qt::MouseFocusReason) return;
        if (FilterChipRow *row = rowOf(this)) row->reveal(this);
    }

    QSize sizeHint() const override { return {widthFor(tight_), FilterChipRow::chipHeight}; }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        const bool selected = isChecked();
        painter.fillPath(path, selected ? QColor::fromRgba(selectedFill) : QColor(Qt::white));
        painter.setPen(QPen(QColor::fromRgba(selected ? selectedBorder : outline), hasKeyboardFocus(this) ? 2 : 1));
        painter.drawPath(path);
        // Laid out left to right, then mirrored for a right-to-left language.
        const ChipPadding &pad = tight_ ? tightPadding : roomyPadding;
        const QRect iconBox(pad.lead, (height() - FilterChipRow::chipIconSize) / 2, FilterChipRow::chipIconSize,
                            FilterChipRow::chipIconSize);
        icon().paint(&painter, QStyle::visualRect(layoutDirection(), rect(), iconBox));
        painter.setPen(QColor::fromRgba(ink));
        QFont font = this->font();
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        const QRect textBox(iconBox.right() + 1 + pad.gap, 0, width() - iconBox.right() - 1 - pad.gap, height());
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textBox),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    icons::Icon icon_ = icons::Icon::apps;
    bool hasIcon_ = false;
    bool tight_ = false;
};

// The arrow over one edge of a row that scrolls: a round button on a fade of
// the page's colour, which the chips pass under. A pointer's control:
// the keyboard reaches every chip by Tab.
class ChipScrollArrow : public QAbstractButton {
public:
    ChipScrollArrow(FilterChipRow::Side side, QWidget *parent) : QAbstractButton(parent), side_(side) {
        setObjectName(side == FilterChipRow::Side::left ? QStringLiteral("scrollLeft") : QStringLiteral("scrollRight"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool left = side_ == FilterChipRow::Side::left;
        const QColor page = palette().color(QPalette::Window);
        QColor clear = page;
        clear.setAlpha(0);
        QLinearGradient fade(left ? width() : 0, 0, left ? 0 : width(), 0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.4, page);
        fade.setColorAt(1, page);
        painter.fillRect(rect(), fade);
        const QRectF button(left ? 1 : width() - arrowButton - 1, (height() - arrowButton) / 2.0, arrowButton, arrowButton);
        painter.setPen(QPen(QColor::fromRgba(outline), 1));
        painter.setBrush(underMouse() ? QColor::fromRgba(selectedFill) : QColor(Qt::white));
        painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(icons::iconFont(20));
        painter.setPen(QColor::fromRgba(theme::brandBlue));
        painter.drawText(button, Qt::AlignCenter, icons::glyph(left ? icons::Icon::chevronLeft : icons::Icon::chevronRight));
    }

    void enterEvent(QEnterEvent *event) override {
        QAbstractButton::enterEvent(event);
        update();
    }

    void leaveEvent(QEvent *event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    FilterChipRow::Side side_;
};

FilterChipRow::FilterChipRow(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("filterChipRow"));
    setFrameShape(QFrame::NoFrame);
    // The chips take the keyboard; the row around them is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(chipHeight + 4);
    auto *content = new QWidget;
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(roomyPadding.spacing);
    row_->addStretch(1);
    setWidget(content);
    for (const Side side : {Side::left, Side::right}) {
        auto *arrow = new ChipScrollArrow(side, this);
        connect(arrow, &QAbstractButton::clicked, this, [this, side] { revealNext(side); });
        arrows_[side == Side::left ? 0 : 1] = arrow;
    }
    // The chips move under the view as the row scrolls or they change.
    content->installEventFilter(this);
}

void FilterChipRow::setOptions(const QList<FilterChipOption> &options) {
    while (chips_.size() > options.size()) delete chips_.takeLast();
    callbacks_.resize(options.size());
    for (qsizetype i = chips_.size(); i < options.size(); ++i) {
        auto *chip = new FilterChip(widget());
        row_->insertWidget(static_cast<int>(i), chip);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            const auto run = callbacks_.at(i); // the callback may hand the row new options
            if (run) run();
        });
        chips_.append(chip);
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        chips_[i]->present(options[i]);
        callbacks_[i] = options[i].onSelected;
    }
    arrange();
}

QAbstractButton *FilterChipRow::chip(int index) const { return chips_.value(index); }

QAbstractButton *FilterChipRow::scrollArrow(Side side) const { return arrows_[side == Side::left ? 0 : 1]; }

int FilterChipRow::widthOfChips(bool tightly) const {
    const QMargins margins = row_->contentsMargins();
    int width = margins.left() + margins.right();
    for (const FilterChip *chip : chips_) width += chip->widthFor(tightly);
    if (!chips_.isEmpty()) width += (tightly ? tightPadding : roomyPadding).spacing * int(chips_.size() - 1);
    return width;
}

void FilterChipRow::arrange() {
    const QMargins frame = contentsMargins();
    const bool tightly = widthOfChips(false) > width() - frame.left() - frame.right();
    if (tightly != tight_) {
        tight_ = tightly;
        for (FilterChip *chip : chips_) chip->setTight(tight_);
        row_->setSpacing((tight_ ? tightPadding : roomyPadding).spacing);
    }
    updateArrows();
}

void FilterChipRow::updateArrows() {
    // Where the chips reach past the view, in either layout direction.
    const QWidget *content = widget();
    ChipScrollArrow *left = arrows_[0];
    ChipScrollArrow *right = arrows_[1];
    left->setGeometry(0, 0, arrowWidth, height());
    right->setGeometry(width() - arrowWidth, 0, arrowWidth, height());
    left->setVisible(content->x() < 0);
    right->setVisible(content->x() + content->width() > viewport()->width());
    left->raise();
    right->raise();
}

bool FilterChipRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) updateArrows();
    return QScrollArea::eventFilter(watched, event);
}

void FilterChipRow::reveal(QWidget *chip) {
    // Clear of the arrows, not only inside the view (where an arrow may cover
    // it). At either end of the row the arrow there goes, and the bar stops.
    const QRect box(chip->mapTo(viewport(), QPoint(0, 0)), chip->size());
    const int clear = arrowWidth + 4;
    int shift = 0; // how far the chips move to the right
    if (box.left() < clear) shift = clear - box.left();
    else if (box.right() >= viewport()->width() - clear) shift = viewport()->width() - clear - 1 - box.right();
    if (shift == 0) return;
    // The bar counts from the row's start: the right edge in a right-to-left window.
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() + (isRightToLeft() ? shift : -shift));
}

void FilterChipRow::revealNext(Side side) {
    // The chip nearest the visible ones of those past (or under) the arrow.
    FilterChip *next = nullptr;
    int nearest = 0;
    const int room = viewport()->width();
    for (FilterChip *chip : chips_) {
        const QRect box(chip->mapTo(viewport(), QPoint(0, 0)), chip->size());
        if (side == Side::left && box.left() < arrowWidth && (!next || box.left() > nearest)) {
            next = chip;
            nearest = box.left();
        } else if (side == Side::right && box.right() >= room - arrowWidth && (!next || box.left() < nearest)) {
            next = chip;
            nearest = box.left();
        }
    }
    if (next) reveal(next);
}

void FilterChipRow::resizeEvent(QResizeEvent *event) {
    // The chips' widths first, so that the view sizes them for the new room.
    arrange();
    QScrollArea::resizeEvent(event);
}

void FilterChipRow::wheelEvent(QWheelEvent *event) {
    // A vertical wheel scrolls the row sideways: it has no other direction.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}

} // namespace quaylet
