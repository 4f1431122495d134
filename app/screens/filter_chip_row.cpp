#include "app/screens/filter_chip_row.h"

#include "app/screens/formatters.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
        setText(formatCount(option.count));
        setToolTip(option.label);
        setAccessibleName(option.label);
        setAccessibleDescription(text());
        setChecked(option.selected);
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
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(this, 8, 0);
                break;
            }
        }
    }

    QSize sizeHint() const override {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        return {12 + FilterChipRow::chipIconSize + 6 + textWidth + 14, FilterChipRow::chipHeight};
    }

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
        const QRect iconBox(12, (height() - FilterChipRow::chipIconSize) / 2, FilterChipRow::chipIconSize,
                            FilterChipRow::chipIconSize);
        icon().paint(&painter, QStyle::visualRect(layoutDirection(), rect(), iconBox));
        painter.setPen(QColor::fromRgba(ink));
        QFont font = this->font();
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        const QRect textBox(iconBox.right() + 7, 0, width() - iconBox.right() - 7, height());
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textBox),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    icons::Icon icon_ = icons::Icon::apps;
    bool hasIcon_ = false;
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
    row_->setSpacing(8);
    row_->addStretch(1);
    setWidget(content);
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
}

QAbstractButton *FilterChipRow::chip(int index) const { return chips_.value(index); }

void FilterChipRow::wheelEvent(QWheelEvent *event) {
    // A vertical wheel scrolls the row sideways: it has no other direction.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}

} // namespace quaylet
