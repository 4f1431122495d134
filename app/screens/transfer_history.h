#pragma once

#include "app/home/transfer_item.h"

#include <QList>
#include <QListView>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPainter;
class QStackedLayout;

namespace quaylet {

class AppLocalizations;
class FocusHome;
class HistoryModel;

// One display line of a running transfer row.
struct TransferProgressLine {
    double progress = 0; // clamped to 0..1 when drawn
    QString label;       // may be empty
    bool operator==(const TransferProgressLine &) const = default;
};

// The texts of a history row. A sync row is a row with hideFileTotal set.
QString transferRowTitle(const TransferItem &row);
// The one-line summary of a row that is not transferring.
QString transferMessage(const TransferItem &row);
QString syncProgressStatus(const TransferItem &row);
QString syncProgressFileCount(const TransferItem &row);
QString syncTransferredSizeLabel(const TransferItem &row, const AppLocalizations &l10n);
// One line for the whole transfer; a second for the current file of a batch.
QList<TransferProgressLine> transferProgressLines(const TransferItem &row);
// progress x 100, rounded half away from zero.
qint64 progressPercent(double progress);

// Everything one row draws, taken from its record at a refresh: a row is
// repainted only when this changes.
struct HistoryRowLook {
    TransferStatus status = TransferStatus::queued;
    bool sync = false;
    QString title;
    QString message; // rows that are not transferring
    QList<TransferProgressLine> lines;
    QString percent; // running sends only
    bool retrying = false;
    QString syncSize, syncCount, syncSpeed, syncStatus;
    bool canResume = false;
    bool canRemove = false;
    bool operator==(const HistoryRowLook &) const = default;

    static HistoryRowLook of(const TransferItem &row, const AppLocalizations &l10n);
};

// The progress block of a running send or receive row: one bar per line,
// with its label below, and "Trying again…" under them while retrying.
struct TransferProgress {
    static int height(const HistoryRowLook &look);
    static void paint(QPainter &painter, const QRect &rect, const HistoryRowLook &look);
};

// The block of a running sync row: transferred size, files and speed, status.
struct SyncProgress {
    static int height(const HistoryRowLook &look);
    static void paint(QPainter &painter, const QRect &rect, const HistoryRowLook &look);
};

// The list of history rows: one painted row per record, no widget per row,
// no scrolling of its own (it is as tall as its rows). Up and Down move
// between rows; Enter or Space resumes a failed send, Delete removes a
// finished one.
class HistoryList : public QListView {
    Q_OBJECT
public:
    explicit HistoryList(QWidget *parent = nullptr);
    HistoryModel *historyModel() const { return model_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::function<void(std::shared_ptr<TransferItem>)> onResume;
    std::function<void(std::shared_ptr<TransferItem>)> onRemove;

    // The control under a point of the row at `index`, for clicks and tooltips.
    enum class Control { none, resume, remove };
    Control controlAt(const QModelIndex &index, const QPoint &point) const;
    QRect controlRect(const QModelIndex &index, Control control) const;
    // The tooltip at a point of the row at `index`: the remove control's, or
    // the row's texts in full (as a plain-text tooltip) where they are cut.
    QString toolTipAt(const QModelIndex &index, const QPoint &point) const;
    int hoveredRow() const { return hoveredRow_; }
    Control hoveredControl() const { return hoveredControl_; }
    // The sum of the rows' heights, which the list takes as its own.
    int contentHeight() const;
    void fitHeight();
    // Rows whose height may have changed.
    void rowsReshaped(const QList<int> &rows);
    // After the rows changed: a row resumed from here that went again is
    // followed to its new row.
    void followResumed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate(const QModelIndex &index, Control control);
    // The row's title and summary in full when either is cut at `point`
    // over its texts; empty otherwise.
    QString cutTextsAt(const QModelIndex &index, const QPoint &point) const;

    HistoryModel *model_;
    QString resumedId_;
    int hoveredRow_ = -1;
    Control hoveredControl_ = Control::none;
};

// The transfer history card: every row of the home state with its state, or
// an empty card. A pure view: it takes the rows and two callbacks.
class History : public QWidget {
    Q_OBJECT
public:
    explicit History(QWidget *parent = nullptr);

    // Updates the rows in place by id; only rows whose look changed repaint.
    void setItems(const TransferHistory &items);
    void setOnResume(std::function<void(std::shared_ptr<TransferItem>)> onResume);
    void setOnRemove(std::function<void(std::shared_ptr<TransferItem>)> onRemove);

    HistoryList *list() const { return list_; }
    bool showsEmptyCard() const;
    // Holds the focus when the last row goes, and for controls beside the card.
    FocusHome *focusHome() const { return focusHome_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStackedLayout *pages_;
    QWidget *empty_;
    QLabel *emptyText_;
    HistoryList *list_;
    FocusHome *focusHome_;
};

} // namespace quaylet
