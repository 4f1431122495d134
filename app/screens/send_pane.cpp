/*
 * Implements the send pane: a tool row of filter chips and buttons, an optional title and
 * limited-access line, a three-page body, and a bottom bar of file, folder and Send buttons. The
 * constructor wires every control to the photo and sending controllers. refresh() reads the shared
 * HomeFields and pushes them into every part; presentBody() picks the spinner, a notice or the
 * grid. PaneButton paints its icon and one or two lines itself, stacking the icon above the label
 * when narrow. MediaSendBar uses SendLabel to split the Send label into two lines when it does not
 * fit.
 */
#include "app/screens/send_pane.h"

#include "app/home/home_state.h"
#include "app/home/photo_selection_controller.h"
#include "app/home/sending_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/formatters.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/media_grid.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace quaylet {

namespace {

constexpr QRgb ink = 0xFF101A2F;
constexpr QRgb quietInk = 0xFF6B7487;
constexpr QRgb secondaryFill = 0xFFF1F4FA;
constexpr QRgb disabledFill = 0xFFE3E7F0;
constexpr QRgb disabledInk = 0xFF9AA3B5;
constexpr QRgb lightBlue = 0xFFEAF0FF;
constexpr QRgb noticeBorder = 0xFFD9E3FB;
constexpr QRgb barBorder = 0xFFE6EAF2;

using theme::pixelFont;

// Full and limited access both let the library be listed. The tool row, count line and grid depend
// on this.
bool readable(MediaAccess access) { return access == MediaAccess::granted || access == MediaAccess::limited; }

// An icon button of the tool row; its icon is made again only when it changes.
QToolButton *toolButton(QWidget *parent, const char *name) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    button->setMinimumSize(36, 36);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 10px; padding: 4px 6px; color: #101A2F; font-weight: 600; }"
        "QToolButton:hover { background: rgba(50, 107, 255, 0.08); }"
        "QToolButton:focus { background: rgba(50, 107, 255, 0.14); }"
        "QToolButton:disabled { color: #9AA3B5; }"));
    return button;
}

// The current icon is remembered in the iconCode property, so repeated refresh() calls do not
// rebuild the QIcon. The extra pixmap in disabledInk is what a disabled button shows.
void showIcon(QToolButton *button, icons::Icon icon) {
    const int code = int(icon);
    if (button->property("iconCode").toInt() == code) return;
    button->setProperty("iconCode", code);
    QIcon shown = icons::toIcon(icon, 22, QColor::fromRgba(ink));
    shown.addPixmap(icons::toIcon(icon, 22, QColor::fromRgba(disabledInk)).pixmap(22, 22), QIcon::Disabled);
    button->setIcon(shown);
}

// A turning arc, standing still when the platform asks for reduced motion.
class Spinner : public QWidget {
public:
    // Twelve phases at 80 ms each make one full turn every 960 ms, each phase turning 30 degrees.
    explicit Spinner(int size, QWidget *parent = nullptr) : QWidget(parent), timer_(new QTimer(this)) {
        setFixedSize(size, size);
        timer_->setInterval(80);
        connect(timer_, &QTimer::timeout, this, [this] {
            phase_ = (phase_ + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override {
        const ScreenScope *scope = ScreenScope::maybeOf(this);
        // reduceMotion is read each time the spinner is shown. A spinner outside any ScreenScope
        // always turns.
        if (!(scope && scope->reduceMotion())) timer_->start();
    }
    void hideEvent(QHideEvent *) override { timer_->stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, and a negative start turns clockwise. The
        // arc covers 270 of the 360 degrees.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -phase_ * 30 * 16, 270 * 16);
    }

private:
    QTimer *timer_;
    int phase_ = 0;
};

} // namespace

// --- PaneButton ----------------------------------------------------------------

PaneButton::PaneButton(icons::Icon icon, bool primary, QWidget *parent)
    : QPushButton(parent), icon_(icon), primary_(primary) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaneButton::setLines(const QString &main, const QString &small) {
    // Unchanged lines skip the repaint and the accessible-name update.
    if (main == main_ && small == small_) return;
    main_ = main;
    small_ = small;
    // The accessible name joins both lines, so a split Send label still reads as one phrase.
    setAccessibleName(small.isEmpty() ? main : main + QLatin1Char(' ') + small);
    update();
}

int PaneButton::labelWidth() const {
    // An icon-only button uses a 20-px icon, one with a label uses 18. The label room is what
    // remains after both paddings, the icon and the gap, never below 0.
    const int iconSize = main_.isEmpty() ? 20 : 18;
    return std::max(0, width() - 2 * padding - iconSize - gap);
}

bool PaneButton::fitsBeside() const {
    // Measured in the same 14-px font that a one-line label is painted in.
    return main_.isEmpty() || QFontMetrics(pixelFont(14, QFont::ExtraBold)).horizontalAdvance(main_) <= labelWidth();
}

void PaneButton::setStacked(bool stacked) {
    if (stacked == stacked_) return;
    stacked_ = stacked;
    update();
}

// Only a main line with no small line can stack. It stacks when forced through setStacked or when
// it does not fit beside the icon.
bool PaneButton::showsStacked() const { return !main_.isEmpty() && small_.isEmpty() && (stacked_ || !fitsBeside()); }

QFont PaneButton::stackedFont() { return pixelFont(12, QFont::ExtraBold); }

QString PaneButton::shownMainLine() const {
    // The width minus 8 matches the 4-px inset on each side used when painting the stacked text.
    if (showsStacked()) return QFontMetrics(stackedFont()).elidedText(main_, Qt::ElideRight, width() - 8);
    const QFont mainFont = pixelFont(small_.isEmpty() ? 14 : 13, QFont::ExtraBold);
    return QFontMetrics(mainFont).elidedText(main_, Qt::ElideRight, labelWidth());
}

QSize PaneButton::sizeHint() const { return {120, 46}; }
QSize PaneButton::minimumSizeHint() const { return {60, 46}; }

void PaneButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor fill = QColor::fromRgba(primary_ ? theme::brandBlue : secondaryFill);
    QColor text = primary_ ? QColor(Qt::white) : QColor::fromRgba(ink);
    if (primary_ && !enabled) {
        fill = QColor::fromRgba(disabledFill);
        text = QColor::fromRgba(disabledInk);
    } else if (!enabled) {
        text = QColor::fromRgba(disabledInk);
    }
    // Pressed or hovered buttons darken: the blue primary by 10%, the light secondary by 4%.
    if (enabled && (isDown() || underMouse())) fill = primary_ ? fill.darker(110) : fill.darker(104);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        // The focus ring is white on the blue primary button and blue on the light ones.
        painter.setPen(QPen(primary_ ? QColor(Qt::white) : QColor::fromRgba(theme::brandBlue), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 11, 11);
    }

    const int iconSize = main_.isEmpty() ? 20 : 18;
    const QFont mainFont = pixelFont(small_.isEmpty() ? 14 : 13, QFont::ExtraBold);
    const QFont smallFont = pixelFont(11, QFont::DemiBold);
    painter.setPen(text);
    // Icon only, centred in the whole button.
    if (main_.isEmpty()) {
        painter.setFont(icons::iconFont(iconSize));
        painter.drawText(rect(), Qt::AlignCenter, icons::glyph(icon_));
        return;
    }
    const int room = labelWidth();
    if (showsStacked()) {
        // Too narrow for the label beside the icon: the icon goes above it.
        const QFont stacked = stackedFont();
        const int textHeight = QFontMetrics(stacked).height();
        // Centres the block of icon, a 1-px gap and one text line vertically.
        const int top = (height() - iconSize - 1 - textHeight) / 2;
        painter.setFont(icons::iconFont(iconSize));
        painter.drawText(QRect(0, top, width(), iconSize), Qt::AlignCenter, icons::glyph(icon_));
        painter.setFont(stacked);
        painter.drawText(QRect(4, top + iconSize + 1, width() - 8, textHeight), Qt::AlignCenter, shownMainLine());
        return;
    }
    const QString mainShown = shownMainLine();
    const QString smallShown = QFontMetrics(smallFont).elidedText(small_, Qt::ElideRight, room);
    // The text block is as wide as the wider of the two shown lines, so the icon and both lines
    // are centred as one group.
    const int textWidth = std::max(QFontMetrics(mainFont).horizontalAdvance(mainShown),
                                   small_.isEmpty() ? 0 : QFontMetrics(smallFont).horizontalAdvance(smallShown));
    // Laid out left to right, then mirrored for a right-to-left language.
    const auto visual = [this](const QRect &box) { return QStyle::visualRect(layoutDirection(), rect(), box); };
    // Centres icon, gap and text horizontally: left = (width − (icon + gap + text)) / 2.
    const int left = (width() - (iconSize + gap + textWidth)) / 2;
    painter.setFont(icons::iconFont(iconSize));
    painter.drawText(visual(QRect(left, (height() - iconSize) / 2, iconSize, iconSize)), Qt::AlignCenter,
                     icons::glyph(icon_));
    const int textLeft = left + iconSize + gap;
    if (small_.isEmpty()) {
        painter.setFont(mainFont);
        // One extra pixel of width keeps rounding from clipping the last glyph.
        painter.drawText(visual(QRect(textLeft, 0, textWidth + 1, height())), Qt::AlignLeft | Qt::AlignVCenter, mainShown);
        return;
    }
    const int mainHeight = QFontMetrics(mainFont).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    // The two lines are stacked and centred together vertically.
    const int top = (height() - mainHeight - smallHeight) / 2;
    painter.setFont(mainFont);
    painter.drawText(visual(QRect(textLeft, top, textWidth + 1, mainHeight)), Qt::AlignHCenter | Qt::AlignVCenter,
                     mainShown);
    painter.setFont(smallFont);
    painter.drawText(visual(QRect(textLeft, top + mainHeight, textWidth + 1, smallHeight)),
                     Qt::AlignHCenter | Qt::AlignVCenter, smallShown);
}

// --- SendLabel and the bar -----------------------------------------------------

SendLabel SendLabel::of(qsizetype count, qint64 totalBytes, bool canSend, const AppLocalizations &l10n,
                        const std::function<double(const QString &)> &measure, double width) {
    // Without a sendable queue, the button just says Send, with no count or size.
    if (!canSend) return {l10n.actionSend(), {}};
    // A total of 0 bytes, or less, leaves the size out of the label.
    const std::optional<QString> size = totalBytes >= 1 ? std::optional(formatBytes(totalBytes)) : std::nullopt;
    const QString label = size ? l10n.sendFilesAction(quint64(count), *size) : l10n.sendFilesActionNoSize(quint64(count));
    // A width that is not finite skips measuring. When the full label is too wide, the main line
    // keeps only the count and the size moves to the small line in parentheses, for example "(1.2
    // MB)".
    if (std::isfinite(width) && measure(label) > width) {
        return {l10n.sendFilesActionNoSize(quint64(count)), size ? QStringLiteral("(") + *size + QLatin1Char(')') : QString()};
    }
    return {label, {}};
}

MediaSendBar::MediaSendBar(bool desk, QWidget *parent) : QWidget(parent), desk_(desk) {
    setObjectName(QStringLiteral("mediaSendBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    files_ = new PaneButton(icons::Icon::folderOpen, false, this);
    files_->setObjectName(QStringLiteral("pickFiles"));
    folder_ = new PaneButton(icons::Icon::createNewFolder, false, this);
    folder_->setObjectName(QStringLiteral("pickFolder"));
    send_ = new PaneButton(icons::Icon::send, true, this);
    send_->setObjectName(QStringLiteral("send"));
    // Stretch factors 1:1:2, so Send takes half the row and the other two a quarter each.
    row->addWidget(files_, 1);
    row->addWidget(folder_, 1);
    row->addWidget(send_, 2);
    focusHome_ = new FocusHome(this, 0);
}

void MediaSendBar::present(qsizetype count, qint64 totalBytes, bool canSend, const AppLocalizations &l10n) {
    count_ = count;
    totalBytes_ = totalBytes;
    canSend_ = canSend;
    l10n_ = &l10n;
    // Desk layouts use the longer "select" labels.
    files_->setLines(desk_ ? l10n.actionSelectFiles() : l10n.actionFiles());
    folder_->setLines(desk_ ? l10n.actionSelectFolder() : l10n.actionFolder());
    // The queue empties once a send has gone: Send goes off, the bar keeps the focus.
    focusHome_->setEnabled(send_, canSend);
    relabel();
}

void MediaSendBar::relabel() {
    // Nothing can be labelled before the first present() has supplied the localisations.
    if (!l10n_) return;
    const QFontMetricsF metrics(pixelFont(14, QFont::ExtraBold));
    const SendLabel label = SendLabel::of(
        count_, totalBytes_, canSend_, *l10n_, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
        send_->labelWidth());
    send_->setLines(label.main, label.small);
    // The two smaller buttons look alike: both stack when one has to.
    const bool stacked = !files_->fitsBeside() || !folder_->fitsBeside();
    files_->setStacked(stacked);
    folder_->setStacked(stacked);
}

void MediaSendBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The buttons have their widths only once the layout ran.
    QTimer::singleShot(0, this, &MediaSendBar::relabel);
}

void MediaSendBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A 1-px top border over the white ground.
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(barBorder));
}

// --- MediaNotice -----------------------------------------------------------------

MediaNotice::MediaNotice(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mediaNotice"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the notice's buttons; a stop here would show no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    auto *card = new QFrame(page);
    card_ = card;
    card->setObjectName(QStringLiteral("mediaNoticeCard"));
    card->setStyleSheet(QStringLiteral("QFrame#mediaNoticeCard { background: white; border: 1px solid %1; "
                                       "border-radius: 20px; }")
                            .arg(QColor::fromRgba(noticeBorder).name()));
    // Stretch 1 above and 2 below puts the card a third of the spare height from the top, not in
    // the exact middle.
    pageColumn->addStretch(1);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(card);
    centred->addStretch(1);
    pageColumn->addLayout(centred);
    pageColumn->addStretch(2);
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    icon_ = new QLabel(card);
    icon_->setFixedSize(54, 54);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setFont(icons::iconFont(28));
    icon_->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; color: %2; border: none;")
                             .arg(QColor::fromRgba(lightBlue).name(), QColor::fromRgba(theme::brandBlue).name()));
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("noticeTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(pixelFont(17, QFont::ExtraBold));
    title_->setStyleSheet(QStringLiteral("color: #101A2F; border: none;"));
    column->addWidget(title_);
    column->addSpacing(8);
    message_ = new QLabel(card);
    message_->setObjectName(QStringLiteral("noticeMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("color: #6B7487; font-size: 14px; border: none;"));
    column->addWidget(message_);
    column->addSpacing(18);
    action_ = new QPushButton(card);
    action_->setObjectName(QStringLiteral("noticeAction"));
    // The variant property lets the shared stylesheet give this button the filled look.
    action_->setProperty("variant", QStringLiteral("filled"));
    action_->setMinimumHeight(50);
    action_->setCursor(Qt::PointingHandCursor);
    action_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 14px; font-size: 15px; }"));
    column->addWidget(action_);
    secondary_ = new QPushButton(card);
    secondary_->setObjectName(QStringLiteral("noticeSecondary"));
    secondary_->setCursor(Qt::PointingHandCursor);
    column->addSpacing(8);
    column->addWidget(secondary_);
    // The callbacks are read from content_ at click time, so present() can replace them without
    // reconnecting.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (content_.onAction) content_.onAction();
    });
    connect(secondary_, &QPushButton::clicked, this, [this] {
        if (content_.onSecondary) content_.onSecondary();
    });
}

void MediaNotice::present(Content content) {
    content_ = std::move(content);
    icon_->setText(icons::glyph(content_.icon));
    title_->setText(content_.title);
    message_->setText(content_.message);
    action_->setText(content_.actionLabel);
    secondary_->setText(content_.secondaryLabel);
    // The second button shows only when it has both a label and a callback.
    secondary_->setVisible(!content_.secondaryLabel.isEmpty() && content_.onSecondary);
    fitCard();
}

void MediaNotice::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitCard();
}

void MediaNotice::fitCard() {
    // Wrapped lines need the card's width before its height is known.
    const int width = std::clamp(this->width() - 32, 200, 440);
    card_->setFixedWidth(width);
    const int height = card_->layout()->heightForWidth(width);
    // heightForWidth answers 0 or less when the layout has no height-for-width, and the size hint
    // is used then.
    card_->setFixedHeight(height > 0 ? height : card_->layout()->sizeHint().height());
}

// --- SendPane ------------------------------------------------------------------

SendPane::SendPane(const detail::HomeControllers &controllers, bool desk, QWidget *trailing, QWidget *parent)
    : QWidget(parent), controllers_(controllers), desk_(desk) {
    setObjectName(QStringLiteral("sendPane"));
    // Shared controller handles, copied into the lambdas below by value.
    auto photos = controllers_.photos;
    auto sending = controllers_.sending;
    auto state = controllers_.state;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(16, 8, 12, 4);
    top->setSpacing(6);
    column->addLayout(top);

    toolRow_ = new QWidget(this);
    toolRow_->setObjectName(QStringLiteral("sendToolRow"));
    auto *tools = new QHBoxLayout(toolRow_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(4);
    chips_ = new FilterChipRow(toolRow_);
    tools->addWidget(chips_, 1);
    // Select-all and the view switch exist only on desk layouts; refresh() checks for them before
    // use.
    if (desk) {
        selectAll_ = toolButton(toolRow_, "selectAll");
        selectAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(selectAll_, &QToolButton::clicked, this, [this, photos] { photos->selectVisibleMedia(visibleItems()); });
        view_ = toolButton(toolRow_, "viewMode");
        connect(view_, &QToolButton::clicked, this,
                [state] { state->update([](HomeFields &f) { f.sendListMode = !f.sendListMode; }); });
        tools->addWidget(selectAll_);
        tools->addWidget(view_);
    }
    refresh_ = toolButton(toolRow_, "refreshLibrary");
    showIcon(refresh_, icons::Icon::refresh);
    connect(refresh_, &QToolButton::clicked, this, [photos] { photos->loadMedia(); });
    tools->addWidget(refresh_);
    // A caller-supplied widget goes at the very end of the tool row.
    if (trailing) tools->addWidget(trailing);
    top->addWidget(toolRow_);

    if (!desk) {
        title_ = new QLabel(this);
        title_->setObjectName(QStringLiteral("myFilesTitle"));
        title_->setTextFormat(Qt::PlainText);
        title_->setFont(pixelFont(26, QFont::Bold));
        title_->setStyleSheet(QStringLiteral("color: #101A2F;"));
        top->addWidget(title_);
    }

    limited_ = new QWidget(this);
    limited_->setObjectName(QStringLiteral("photoLimited"));
    auto *limitedRow = new QHBoxLayout(limited_);
    limitedRow->setContentsMargins(0, 0, 0, 0);
    limitedRow->setSpacing(8);
    limitedRow->addWidget(icons::iconLabel(icons::Icon::photoLibrary, 18, QColor::fromRgba(quietInk), limited_));
    limitedText_ = new QLabel(limited_);
    limitedText_->setTextFormat(Qt::PlainText);
    limitedText_->setWordWrap(true);
    limitedText_->setStyleSheet(QStringLiteral("color: #6B7487; font-size: 13px;"));
    limitedRow->addWidget(limitedText_, 1);
    chooseMore_ = new QPushButton(limited_);
    chooseMore_->setObjectName(QStringLiteral("photoChooseMore"));
    connect(chooseMore_, &QPushButton::clicked, this, [photos] { photos->manageLimitedPhotos(); });
    limitedRow->addWidget(chooseMore_);
    top->addWidget(limited_);

    countLine_ = new QLabel(this);
    countLine_->setObjectName(QStringLiteral("loadedCount"));
    countLine_->setTextFormat(Qt::PlainText);
    countLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countLine_->setStyleSheet(QStringLiteral("color: #8A93A6; font-size: 12px;"));
    top->addWidget(countLine_);

    // Page order matters: 0 spinner, 1 notice, 2 grid page. presentBody selects the grid by index
    // 2.
    body_ = new QStackedWidget(this);
    spinner_ = new QWidget(body_);
    auto *spinnerColumn = new QVBoxLayout(spinner_);
    spinnerColumn->addWidget(new Spinner(32, spinner_), 0, Qt::AlignCenter);
    notice_ = new MediaNotice(body_);
    MediaGridCallbacks callbacks;
    callbacks.onToggleAsset = [photos](const MediaAsset &asset) { photos->toggleMediaAsset(asset); };
    callbacks.onLoadMore = [photos] { photos->loadMoreMedia(); };
    callbacks.onSelectVisible = [photos](QList<MediaAsset> items) { photos->selectVisibleMedia(items); };
    callbacks.requestThumbnail = [photos](const QString &id) { photos->thumbnailFor(id); };
    callbacks.thumbnail = [photos](const QString &id) { return photos->thumbnails().ready(id); };
    callbacks.dropThumbnail = [photos](const QString &id) { photos->thumbnails().drop(id); };
    auto *gridPage = new QWidget(body_);
    auto *gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(10, 4, 4, 0);
    grid_ = new MediaGrid(std::move(callbacks), gridPage);
    gridColumn->addWidget(grid_);
    body_->addWidget(spinner_);
    body_->addWidget(notice_);
    body_->addWidget(gridPage);
    column->addWidget(body_, 1);
    // The token is kept so the destructor can remove these listeners, which hold a raw pointer to
    // grid_.
    thumbnailToken_ = photos->thumbnails().listen([grid = grid_](const QString &id) { grid->thumbnailArrived(id); },
                                                  [grid = grid_] { grid->thumbnailsCleared(); });

    sendBar_ = new MediaSendBar(desk, this);
    connect(sendBar_->filesButton(), &QPushButton::clicked, this, [sending] { sending->pickFiles(); });
    connect(sendBar_->folderButton(), &QPushButton::clicked, this, [sending] { sending->pickFolder(); });
    connect(sendBar_->sendButton(), &QPushButton::clicked, this, [sending] { sending->openChooseDevice(); });
    column->addWidget(sendBar_);
}

// Removes the thumbnail listeners before grid_, which they call, is destroyed with the pane.
SendPane::~SendPane() { controllers_.photos->thumbnails().unlisten(thumbnailToken_); }

QList<MediaAsset> SendPane::visibleItems() const {
    const HomeFields &f = controllers_.state->fields();
    // all_of is true for an empty list, so no assets also returns f.assets unchanged.
    const bool all = std::all_of(f.assets.cbegin(), f.assets.cend(),
                                 [&f](const MediaAsset &item) { return mediaFilterMatches(f.mediaFilter, item); });
    if (all) return f.assets; // shared, so the grid sees the same list again
    QList<MediaAsset> visible;
    for (const MediaAsset &item : f.assets) {
        if (mediaFilterMatches(f.mediaFilter, item)) visible.append(item);
    }
    return visible;
}

void SendPane::refresh() {
    const HomeFields &f = controllers_.state->fields();
    const AppLocalizations &l10n = controllers_.state->l10n();
    auto photos = controllers_.photos;
    const bool canRead = readable(f.mediaAccess);

    // The album chip counts from albumCount; the others look up assetCounts by kind. A missing
    // kind gives no count.
    const auto countOf = [&f](MediaFilter filter) -> std::optional<qint64> {
        if (filter == MediaFilter::album) return f.albumCount;
        auto it = f.assetCounts.find(mediaFilterKind(filter));
        if (it == f.assetCounts.end()) return std::nullopt;
        return it->second;
    };
    toolRow_->setVisible(canRead);
    QList<FilterChipOption> options;
    for (MediaFilter filter : mediaFilters) {
        // The album chip appears only when an album exists.
        if (filter == MediaFilter::album && !f.hasAlbum) continue;
        // An unknown count is shown as 0 on the chip.
        options.append({mediaFilterIcon(filter), mediaFilterLabel(filter, l10n), countOf(filter).value_or(0),
                        filter == f.mediaFilter, [photos, filter] { photos->selectMediaFilter(filter); }});
    }
    chips_->setOptions(options);

    const QList<MediaAsset> visible = visibleItems();
    const QSet<QString> queuedIds = photos->queuedMediaIds();
    if (selectAll_) {
        // An empty view is never "all queued", so it offers Select all.
        const bool allQueued = !visible.isEmpty() && std::all_of(visible.cbegin(), visible.cend(), [&queuedIds](const MediaAsset &a) {
            return queuedIds.contains(a.id);
        });
        showIcon(selectAll_, allQueued ? icons::Icon::deselect : icons::Icon::selectAll);
        selectAll_->setText(allQueued ? l10n.actionDeselectAll() : l10n.actionSelectAll());
    }
    if (view_) {
        showIcon(view_, f.sendListMode ? icons::Icon::gridView : icons::Icon::viewList);
        view_->setToolTip(f.sendListMode ? l10n.tooltipThumbnailView() : l10n.tooltipDetailView());
    }
    // Refresh stays off until the first load has finished.
    refresh_->setEnabled(f.mediaLoaded);
    refresh_->setToolTip(l10n.tooltipRefresh());
    if (title_) title_->setText(l10n.myFilesTitle());

    limited_->setVisible(f.mediaAccess == MediaAccess::limited);
    limitedText_->setText(l10n.photoLimited());
    chooseMore_->setText(l10n.photoChooseMore());

    // The count line shows only while more pages can come.
    countLine_->setVisible(canRead && f.moreMedia);
    // An unknown filter count falls back to the number loaded. With 120 loaded of 3400, the line
    // reads "120 of " followed by formatCount(3400).
    const qint64 total = countOf(f.mediaFilter).value_or(f.assets.size());
    countLine_->setText(QStringLiteral("%1 of %2").arg(f.assets.size()).arg(formatCount(total)));

    presentBody(l10n, visible);
    // The grid gets its queue, mode and items even when another body page is in front.
    grid_->setQueued(queuedIds);
    grid_->setListMode(f.sendListMode);
    grid_->setItems(visible, f.moreMedia);

    qint64 totalBytes = 0;
    qsizetype count = 0;
    // Only queued picked files count. Queued files of 1 MB and 2 MB give count 2 and 3 MB, and
    // Send is enabled because count is at least 1.
    for (const PickedFile &entry : f.picked) {
        if (!entry.queued) continue;
        ++count;
        totalBytes += entry.size();
    }
    sendBar_->present(count, totalBytes, count >= 1, l10n);
}

void SendPane::presentBody(const AppLocalizations &l10n, const QList<MediaAsset> &visible) {
    const HomeFields &f = controllers_.state->fields();
    // The spinner stays up until the first load has finished, whatever the access state.
    if (!f.mediaLoaded) {
        body_->setCurrentWidget(spinner_);
        return;
    }
    auto photos = controllers_.photos;
    auto sending = controllers_.sending;
    const QString fileAction = desk_ ? l10n.actionSelectFiles() : l10n.actionFiles();
    // On desk, the second button reads the same as the file action.
    const QString secondary = desk_ ? l10n.actionSelectFiles() : l10n.actionFilesInstead();
    const auto pickFiles = [sending] { sending->pickFiles(); };
    MediaNotice::Content content;
    switch (f.mediaAccess) {
    case MediaAccess::unsupported:
        // Unsupported access offers only the file picker, with no second button.
        content = {icons::Icon::computer, l10n.photoUnavailableTitle(),
                   desk_ ? l10n.photoUnavailableDesk() : l10n.photoUnavailableMessage(), fileAction, pickFiles, {}, {}};
        break;
    case MediaAccess::unknown:
        content = {icons::Icon::addPhotoAlternate, l10n.photoAskTitle(), l10n.photoAskMessage(), l10n.photoAllow(),
                   [photos] { photos->loadMedia(true); }, secondary, pickFiles};
        break;
    case MediaAccess::blocked:
        content = {icons::Icon::lock, l10n.photoOffTitle(), l10n.photoOffMessage(), l10n.actionOpenSettings(),
                   [photos] { photos->openMediaSettings(); }, secondary, pickFiles};
        break;
    case MediaAccess::granted:
    case MediaAccess::limited:
        // While pages may still come, an empty view is one still loading.
        if (!visible.isEmpty() || f.moreMedia) {
            // Any visible item, or more pages still to come, shows the grid page.
            body_->setCurrentIndex(2);
            return;
        }
        // The empty notice is worded for the active filter, and every case offers the file picker
        // as its action.
        switch (f.mediaFilter) {
        case MediaFilter::all: content = {icons::Icon::brokenImage, l10n.photoNoneTitle(), l10n.photoNoneMessage()}; break;
        case MediaFilter::album:
            content = {icons::Icon::brokenImage, l10n.photoNoneAlbumTitle(), l10n.photoNoneAlbumMessage()};
            break;
        case MediaFilter::photos:
            content = {icons::Icon::brokenImage, l10n.photoNonePhotos(), l10n.photoNoneFilterMessage()};
            break;
        case MediaFilter::videos:
            content = {icons::Icon::brokenImage, l10n.photoNoneVideos(), l10n.photoNoneFilterMessage()};
            break;
        }
        content.actionLabel = fileAction;
        content.onAction = pickFiles;
        break;
    }
    notice_->present(std::move(content));
    body_->setCurrentWidget(notice_);
}

QString SendPane::bodyShown() const {
    // Names the page in front as "spinner", "notice" or "items".
    if (body_->currentWidget() == spinner_) return QStringLiteral("spinner");
    if (body_->currentWidget() == notice_) return QStringLiteral("notice");
    return QStringLiteral("items");
}

} // namespace quaylet
