#pragma once

#include "app/devices/media_library.h"
#include "app/home/home_controllers.h"
#include "app/home/home_panes.h"
#include "app/screens/icons.h"
#include "app/screens/media_filter.h"

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace quaylet {

class AppLocalizations;
class FilterChipRow;
class FocusHome;
class MediaGrid;

// A filled button of the send pane: at least 46 high, corners of 14, text
// 14 extra bold; primary blue, secondary light grey. Its label is one line,
// or two (a main line and a smaller one below) when setLines gives two.
class PaneButton : public QPushButton {
    Q_OBJECT
public:
    // Slim, so that a translated Send label keeps to one line in a narrow bar.
    static constexpr int padding = 6;
    static constexpr int gap = 4;

    PaneButton(icons::Icon icon, bool primary, QWidget *parent = nullptr);

    void setLines(const QString &main, const QString &small = {});
    const QString &mainLine() const { return main_; }
    const QString &smallLine() const { return small_; }
    bool primary() const { return primary_; }
    // The room the label has beside the icon, and whether a one-line label
    // fits there; a stacked button puts its icon above its label.
    int labelWidth() const;
    bool fitsBeside() const;
    void setStacked(bool stacked);
    // The main line as drawn at the current width, cut with "…" when too long.
    QString shownMainLine() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool showsStacked() const;
    static QFont stackedFont();

    icons::Icon icon_;
    bool primary_;
    QString main_;
    QString small_;
    bool stacked_ = false;
};

// The label of the Send button: "Send" while nothing is queued, else the
// count with the size ("Send 3 files (4.2 MB)"); when that does not fit
// `width`, the count line and the size in parentheses on a smaller line.
struct SendLabel {
    QString main;
    QString small;

    static SendLabel of(qsizetype count, qint64 totalBytes, bool canSend, const AppLocalizations &l10n,
                        const std::function<double(const QString &)> &measure, double width);
};

// The bar at the bottom of the send pane: Files, Folder and Send (twice as
// wide), 8 apart.
class MediaSendBar : public QWidget {
    Q_OBJECT
public:
    MediaSendBar(bool desk, QWidget *parent = nullptr);

    void present(qsizetype count, qint64 totalBytes, bool canSend, const AppLocalizations &l10n);
    PaneButton *filesButton() const { return files_; }
    PaneButton *folderButton() const { return folder_; }
    PaneButton *sendButton() const { return send_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relabel();

    bool desk_;
    PaneButton *files_;
    PaneButton *folder_;
    PaneButton *send_;
    FocusHome *focusHome_;
    qsizetype count_ = 0;
    qint64 totalBytes_ = 0;
    bool canSend_ = false;
    const AppLocalizations *l10n_ = nullptr;
};

// The card that explains a photo-access state (or an empty view) with an
// action, and optionally a second one.
class MediaNotice : public QWidget {
    Q_OBJECT
public:
    struct Content {
        icons::Icon icon = icons::Icon::image;
        QString title;
        QString message;
        QString actionLabel;
        std::function<void()> onAction;
        QString secondaryLabel;
        std::function<void()> onSecondary;
    };

    explicit MediaNotice(QWidget *parent = nullptr);
    void present(Content content);

    QLabel *title() const { return title_; }
    QLabel *message() const { return message_; }
    QPushButton *action() const { return action_; }
    QPushButton *secondary() const { return secondary_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCard();

    Content content_;
    QWidget *card_;
    QLabel *icon_;
    QLabel *title_;
    QLabel *message_;
    QPushButton *action_;
    QPushButton *secondary_;
};

// The send pane ("My Files"): the photo library through filter chips, its
// access notices, the grid or list of items loaded page by page, and the send
// bar. `desk` is the wide arrangement, with select-all and view buttons and
// `trailing` (the banner menu) at the end of its tool row; the narrow one has
// the title under the tool row. A pure view: refresh() reads the home state,
// and every control calls the home controllers.
class SendPane : public QWidget, public HomePane {
    Q_OBJECT
public:
    SendPane(const detail::HomeControllers &controllers, bool desk, QWidget *trailing, QWidget *parent = nullptr);
    ~SendPane() override;

    void refresh() override;

    // The parts, for tests and the gallery.
    QWidget *toolRow() const { return toolRow_; }
    FilterChipRow *chips() const { return chips_; }
    QToolButton *selectAllButton() const { return selectAll_; }
    QToolButton *viewButton() const { return view_; }
    QToolButton *refreshButton() const { return refresh_; }
    QLabel *narrowTitle() const { return title_; }
    QWidget *limitedLine() const { return limited_; }
    QLabel *countLine() const { return countLine_; }
    MediaNotice *notice() const { return notice_; }
    MediaGrid *grid() const { return grid_; }
    MediaSendBar *sendBar() const { return sendBar_; }
    // Which body shows: "spinner", "notice" or "items".
    QString bodyShown() const;

private:
    QList<MediaAsset> visibleItems() const;
    void presentBody(const AppLocalizations &l10n, const QList<MediaAsset> &visible);

    detail::HomeControllers controllers_;
    bool desk_;
    QWidget *toolRow_;
    FilterChipRow *chips_;
    QToolButton *selectAll_ = nullptr;
    QToolButton *view_ = nullptr;
    QToolButton *refresh_;
    QLabel *title_ = nullptr;
    QWidget *limited_;
    QLabel *limitedText_;
    QPushButton *chooseMore_;
    QLabel *countLine_;
    QStackedWidget *body_;
    QWidget *spinner_;
    MediaNotice *notice_;
    MediaGrid *grid_;
    MediaSendBar *sendBar_;
    int thumbnailToken_ = 0;
};

} // namespace quaylet
