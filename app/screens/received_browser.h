#pragma once

#include "app/home/home_panes.h"
#include "app/screens/file_types.h"
#include "app/screens/received_folders.h"
#include "app/screens/received_previews.h"

#include "app/home/transfer_item.h"

#include <QSet>
#include <array>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QStackedWidget;

namespace quaylet {

class BusySpinner;
class FilterChipRow;
class ElidedLabel;
class ReceivedItemDelegate;
class ReceivedItemsModel;
class CompactActionButton;
class FocusHome;

// What the browser shows, from the home state.
struct ReceivedBrowserState {
    QList<LocalFile> files;  // every received file, newest first
    QSet<QString> picked;    // paths of the pick list: a file with its path is selected
    bool loading = false;    // not listed yet
    bool busy = false;       // a move or delete runs: input is ignored
    QString title;
    std::optional<QString> folderPath; // the received folder (wide only)
    bool listMode = false;
    FileCategory category = FileCategory::all;

    // The same state, its lists unchanged.
    bool sameAs(const ReceivedBrowserState &other) const;
};

// What the browser reports; it changes no shared state itself.
struct ReceivedBrowserCallbacks {
    std::function<void(const QString &relativeFolder)> onFolderChanged;
    std::function<void(const QString &relativeFolder)> onOpenFolder; // wide only
    std::function<void(bool listMode)> onListModeChanged;
    std::function<void(const QList<LocalFile> &files)> onSelectAll;
    std::function<void()> onDelete;
    std::function<void()> onMove; // wide only
    std::function<void(FileCategory)> onCategoryChanged;
    VideoFrameSource videoFrame;
    std::function<void(const LocalFile &)> onToggle;
    // Completes when the list has been read again.
    std::function<QCoro::Task<void>()> onRefresh;
};

// The received-files browser: category chips with counts over the whole
// tree, the open folder's sub-folders and files as a grid of tiles or a
// detailed list over one model, a breadcrumb back up, and the tools to select,
// delete, move, show in the file manager and refresh. The compact form (the
// narrow arrangement) shows only the chips and refresh. Its own state is the
// open folder, reported on every change.
//
// Keyboard: arrows move, Space toggles a file, Enter opens a folder (or
// toggles a file), Backspace goes up, Delete deletes the selection, Ctrl+A
// selects the shown files, F5 refreshes.
class MobileReceivedHome : public QWidget, public HomePane {
    Q_OBJECT
public:
    MobileReceivedHome(ReceivedBrowserCallbacks callbacks, bool compact, QWidget *trailing, QWidget *parent = nullptr);
    // The received-files pane over the home controllers; refresh() reads them.
    MobileReceivedHome(const detail::HomeControllers &controllers, bool compact, QWidget *trailing,
                       QWidget *parent = nullptr);
    ~MobileReceivedHome() override;

    // Shows `state`, updating in place: focus, the current item and the scroll
    // position survive.
    void setState(const ReceivedBrowserState &state);
    // The pane's refresh from the home controllers it was made with.
    void refresh() override;

    const QString &folder() const { return folder_; }
    // The open folder's files that match the category.
    const QList<LocalFile> &shownFiles() const { return view_.files; }
    // Selected files in the whole tree.
    int selectedCount() const { return selectedCount_; }
    QListView *itemView() const { return list_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(QWidget *trailing);
    void rebuild();
    void updateTools();
    void updateBody();
    void setFolder(const QString &folder);
    void activate(int row, bool openFolders);
    void runRefresh();
    void layoutGrid();
    int gridWidth() const;

    ReceivedBrowserCallbacks callbacks_;
    std::function<ReceivedBrowserState()> readState_; // set for the pane
    bool compact_;
    ReceivedBrowserState state_;
    QString folder_;
    ReceivedFolderView view_; // of the open folder, files already filtered
    std::array<qint64, fileCategories.size()> categoryCounts_{};
    bool treeChanged_ = true;
    bool shown_ = false;
    // What the pane last read of the pick list, and the paths of it.
    QList<PickedFile> pickedSource_;
    QSet<QString> pickedPaths_;
    int selectedCount_ = 0;
    bool refreshing_ = false;

    ReceivedItemsModel *model_;
    ReceivedPreviews *previews_;
    ReceivedItemDelegate *delegate_;
    FilterChipRow *chips_ = nullptr;
    CompactActionButton *selectAll_ = nullptr;
    CompactActionButton *viewMode_ = nullptr;
    CompactActionButton *delete_ = nullptr;
    CompactActionButton *move_ = nullptr;
    CompactActionButton *openFolder_ = nullptr;
    CompactActionButton *refresh_ = nullptr;
    ElidedLabel *title_ = nullptr;
    QLabel *folderPath_ = nullptr;
    QWidget *breadcrumb_ = nullptr;
    CompactActionButton *back_ = nullptr;
    ElidedLabel *crumbs_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QListView *list_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyMessage_ = nullptr;
    QLabel *selection_ = nullptr;
    BusySpinner *busySpinner_ = nullptr;
    QWidget *busyShield_ = nullptr;
    FocusHome *focusHome_ = nullptr;
};

} // namespace quaylet
