#pragma once

#include "app/home/home_panes.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/sync_checkpoint.h"

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quaylet {

class AppLocalizations;
class ClampedText;
class ElidedLabel;
class FocusHome;
class History;
class ProgressSpinner;
class TransferItem;

// Where received files are saved, with the button that picks another folder.
// The button is disabled while it has no action.
class ReceivedFolderCard : public QFrame {
    Q_OBJECT
public:
    explicit ReceivedFolderCard(QWidget *parent = nullptr);

    // `path` none: the folder is still being looked up.
    void setFolder(const std::optional<QString> &path, std::function<void()> onChangeFolder,
                   const AppLocalizations &l10n);

    ClampedText *pathText() const { return path_; }
    QPushButton *changeButton() const { return change_; }

private:
    ClampedText *path_;
    QPushButton *change_;
    FocusHome *focusHome_;
    std::function<void()> onChangeFolder_;
};

// The filled button of a profile tile: a sync icon, or a small spinner while
// the profile runs (paused too), beside its label.
class SyncToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit SyncToggleButton(QWidget *parent = nullptr);
    void setState(const QString &label, bool running);
    QString label() const;
    ProgressSpinner *spinner() const { return spinner_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyInk();

    QLabel *icon_;
    ProgressSpinner *spinner_;
    QLabel *label_;
};

// One sync profile: its source, its device (or that it must be paired
// again), delete, and start, pause or resume.
class SyncProfileTile : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onDelete;
        std::function<void()> onToggle;
    };

    explicit SyncProfileTile(QWidget *parent = nullptr);

    void setState(const SyncConfig &profile, const std::optional<QrPeer> &peer, bool running, bool paused,
                  Actions actions, const AppLocalizations &l10n);

    ElidedLabel *title() const { return title_; }
    ElidedLabel *subtitle() const { return subtitle_; }
    QToolButton *deleteButton() const { return delete_; }
    SyncToggleButton *toggleButton() const { return toggle_; }
    QLabel *sourceIcon() const { return icon_; }
    // The button sits on a line of its own below the title.
    bool stacked() const { return stacked_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int oneLineWidth() const;
    void arrange(bool stacked);

    QGridLayout *grid_;
    QVBoxLayout *text_;
    bool stacked_ = false;
    QLabel *icon_;
    ElidedLabel *title_;
    ElidedLabel *subtitle_;
    QToolButton *delete_;
    SyncToggleButton *toggle_;
    FocusHome *focusHome_;
    std::optional<SyncSource> shownSource_;
    Actions actions_;
};

// The "One-click Sync" card: a tile per profile, and the add button.
class SyncProfiles : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onAdd;
        std::function<void(const SyncConfig &)> onDelete;
        std::function<void(const SyncConfig &)> onToggle;
    };

    explicit SyncProfiles(Callbacks callbacks, QWidget *parent = nullptr);

    // Updates the card in place: the tiles of profiles still there keep their
    // widgets, and with them focus.
    void setProfiles(const QList<SyncConfig> &profiles, const QList<QrPeer> &peers,
                     const std::optional<QString> &runningSyncId, bool syncPaused, const AppLocalizations &l10n);

    QToolButton *addButton() const { return add_; }
    QLabel *emptyText() const { return empty_; }
    // The tile of a profile, or null.
    SyncProfileTile *tileOf(const QString &profileId) const;
    QList<SyncProfileTile *> tiles() const;

private:
    Callbacks callbacks_;
    QToolButton *add_;
    FocusHome *focusHome_;
    QLabel *empty_;
    QVBoxLayout *tiles_;
    std::map<QString, SyncProfileTile *> tileById_;
};

// What the Transfers pane calls back; an empty one leaves its control disabled.
struct TransfersPaneActions {
    std::function<void(std::shared_ptr<TransferItem>)> onResume;
    std::function<void(std::shared_ptr<TransferItem>)> onRemove;
    std::function<void()> onClear;
    std::function<void()> onAddSync;
    std::function<void(const SyncConfig &)> onDeleteSync;
    std::function<void(const SyncConfig &)> onToggleSync;
    std::function<void()> onChangeFolder;
};

// The Transfers pane: the received-folder card, the sync profiles, Clear for
// finished rows, and the transfer history, in one scrolling column. It reads
// the home state when the frame calls refresh() and reports through its actions.
class MobileTransfers : public QWidget, public HomePane {
    Q_OBJECT
public:
    MobileTransfers(const detail::HomeControllers &controllers, TransfersPaneActions actions,
                    QWidget *parent = nullptr);
    ~MobileTransfers() override;

    void refresh() override;

    ReceivedFolderCard *folderCard() const { return folder_; }
    SyncProfiles *profiles() const { return profiles_; }
    QPushButton *clearButton() const { return clear_; }
    // Where the transfer history goes, and the history in it.
    QWidget *historySlot() const { return history_; }
    History *history() const { return rows_; }

private:
    detail::HomeControllers controllers_;
    TransfersPaneActions actions_;
    QScrollArea *scroll_;
    ReceivedFolderCard *folder_;
    SyncProfiles *profiles_;
    QPushButton *clear_;
    QWidget *history_;
    History *rows_;
};

} // namespace quaylet
