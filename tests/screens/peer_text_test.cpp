// Names that peers choose (device names, file and folder names) are shown as
// written on every screen that shows one: never read as markup, in labels,
// tooltips, list entries and dialogs alike, and in a right-to-left window
// without their brackets mirrored or their pieces moved.
#include "device_screen_fixture.h"
#include "painted_text.h"
#include "plain_text_check.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/device_panes.h"
#include "app/screens/error_dialog.h"
#include "app/screens/note_overlay.h"
#include "app/screens/peer_label.h"
#include "app/screens/received_browser.h"
#include "app/screens/sync_config_dialog.h"
#include "app/screens/transfer_history.h"
#include "app/screens/transfers_pane.h"
#include "app/transfer/receipt_export.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QApplication>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace quaylet;
using namespace devicescreens;

namespace {

// A name built to break plain-text display, with a short label for the trace.
struct Hostile {
    const char *what;
    QString name;
};

// Built once and shared by every scene and by the tooltip test. Only "10,000 characters" is longer
// than the 1,000 characters above which check() expects a cut name in a tooltip.
const QList<Hostile> &hostileNames() {
    static const QList<Hostile> names = {
        {"tags", QStringLiteral("<h1>Your bank</h1><b>Enter PIN</b>")},
        {"an image of an endless file", QStringLiteral("Kitchen <img src=\"/dev/zero\">")},
        {"an image of a local path", QStringLiteral("<img src=\"/nonexistent.png\">")},
        {"an image and dots", QStringLiteral("<img src=\"/dev/zero\"> ...")},
        {"entities", QStringLiteral("&lt;&amp; &quot;Office&quot;")},
        {"10,000 characters", QStringLiteral("<b>Long</b> ") + QString(10'000, QLatin1Char('W'))},
        {"bidi controls", QStringLiteral("\u202Egnp.exe\u202C <i>and</i> \u2067isolated\u2069")},
        {"a line break", QStringLiteral("<u>first</u>\nsecond line")},
        // A stray end of an isolate must not let the rest of the name out.
        {"an isolate closed early", QStringLiteral("\u2069<b>let out</b> of its isolate")},
    };
    return names;
}

// The start of a hostile text as a tooltip must read: one line, as the
// labels show it, and past any markup a toolkit would swallow.
QString markerOf(const QString &name) { return withoutIsolates(oneLinePeerName(name)).left(12); }

// Whether every place `marker` appears in `marked` lies inside an isolate.
bool insideIsolates(const QString &marked, const QString &marker) {
    for (qsizetype at = marked.indexOf(marker); at >= 0; at = marked.indexOf(marker, at + 1)) {
        int depth = 0;
        for (QChar c : QStringView(marked).left(at)) {
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) ++depth;
            else if (c.unicode() == 0x2069 && depth > 0) --depth;
        }
        if (depth == 0) return false;
    }
    return true;
}

// In a right-to-left window no bracket, ampersand or equals sign of the name
// is laid out right to left (where it would be drawn mirrored, and the
// name's ends moved); the name is painted somewhere; tooltips hold it in
// isolates. The texts around the names have none of those characters.
void checkReadingOrder(QWidget *into, const QString &marker) {
    // The container and all its descendants are checked; hidden ones are skipped, as they paint
    // nothing.
    QList<QWidget *> widgets{into};
    widgets << into->findChildren<QWidget *>();
    int shown = 0;
    for (QWidget *w : widgets) {
        if (!w->isVisible()) continue;
        const std::string where = std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString();
        for (const paintedtext::Piece &piece : paintedtext::piecesPaintedBy(w)) {
            // Only right-to-left pieces are searched for these characters, since the texts around
            // the names carry none of them.
            if (piece.rightToLeft && piece.text.contains(QRegularExpression(QStringLiteral("[<>&=]")))) {
                ADD_FAILURE() << where << " lays out part of the name right to left: " << piece.text.toStdString();
            }
            // The marker less its first character is looked for in left-to-right pieces only;
            // `shown` counts the hits over all widgets.
            if (!piece.rightToLeft && piece.text.contains(marker.mid(1))) ++shown;
        }
        // The tooltip is read as the toolkit reads it, isolate marks kept, so the name must sit
        // inside an isolate wherever it occurs; a tooltip without the name passes.
        EXPECT_TRUE(insideIsolates(plaintext::markedToolTip(w->toolTip()), marker)) << where << " tooltip";
    }
    // A name that reverses itself with overrides has no start to look for.
    if (!marker.contains(QRegularExpression(QStringLiteral("[\u202A-\u202E]")))) {
        EXPECT_GT(shown, 0) << "the name is painted somewhere";
    }
}

// Copies every field of the fixture's device `id` and replaces only the name.
QrPeer named(const QString &id, const QString &name) {
    const QrPeer base = device(id);
    return QrPeer(id, name, base.platform(), base.host(), base.fingerprint(), base.hosts(), base.port(), base.expiresAt());
}

// A row whose title and current file name are both `title`, with three files and a current file of
// 10 bytes; `status` and `options` choose the kind of row.
std::shared_ptr<TransferItem> historyRow(const QString &id, const QString &title, const QString &device,
                                         TransferStatus status, TransferItemOptions options = {}) {
    auto row = std::make_shared<TransferItem>(id, title, device, 1'000, std::move(options));
    row->status = status;
    row->fileCount = 3;
    row->currentFileName = title;
    row->currentFileSize = 10;
    return row;
}

// For folder "Trip" and name "a.jpg" the relative path is "Trip/a.jpg" and the full path
// "/r/Trip/a.jpg"; an empty folder leaves just the name.
LocalFile receivedFile(const QString &folder, const QString &name) {
    const QString relative = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    return {name, QStringLiteral("/r/") + relative, relative, 100, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
}

// Every request for a folder ends with no choice made.
class NeverChooses final : public platform::FolderPicker {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
};

// l10n() reads the localizations in effect for `home`, so a scene's texts follow the locale
// check() sets.
class PeerText : public ScreenFixture {
protected:
    const AppLocalizations &l10n() const { return AppLocalizations::of(home); }

    // Every screen that shows `name`, built inside `into` (dialogs over it).
    using Build = std::function<void(QWidget *into, const QString &name)>;

    // Each scene in English and in Arabic, right to left.
    // `cutNamesInToolTips`: the scene cuts a long name and shows it whole in a tooltip.
    void check(const char *scene, bool cutNamesInToolTips, const Build &build) {
        // Each pass changes the preferred locale and the application's layout direction; both are
        // put back to English and left to right after the loops, so later tests start from the
        // same state.
        for (const bool rightToLeft : {false, true}) {
            scope.localization().setPreferredLocales({rightToLeft ? QStringLiteral("ar") : QStringLiteral("en")});
            QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            for (const Hostile &hostile : hostileNames()) {
                SCOPED_TRACE(std::string(scene) + ", " + hostile.what + (rightToLeft ? ", right to left" : ""));
                // A fresh container per name, deleted at the end together with every widget and
                // dialog built into it, so no name carries over into the next pass.
                auto *into = new QWidget(home);
                // Narrow, so that names are cut and their tooltips are set.
                into->setFixedWidth(320);
                new QVBoxLayout(into);
                build(into, hostile.name);
                into->show();
                // Dialogs are built as children of the container and shown here, so that they lay
                // out and paint before the walk.
                for (QDialog *dialog : into->findChildren<QDialog *>()) dialog->show();
                platform::drainEvents();
                // walk() checks labels and tooltips and counts the tooltips that show the marker,
                // the first 12 characters of the name as it must read.
                const plaintext::Findings found = plaintext::walk(into, markerOf(hostile.name));
                // Of the hostile names only the 10,000-character one passes this length test, so
                // only it must turn up whole in a tooltip.
                if (cutNamesInToolTips && hostile.name.size() > 1'000) {
                    EXPECT_GT(found.tooltipsNaming, 0) << "the whole of a cut name is in a tooltip";
                }
                // Reading order is checked only right to left, where a bracket laid out in the
                // wrong direction would be drawn mirrored.
                if (rightToLeft) checkReadingOrder(into, markerOf(hostile.name));
                delete into;
            }
        }
        scope.localization().setPreferredLocales({QStringLiteral("en")});
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Both peers, on the card and in the dialog, carry the same hostile name.
TEST_F(PeerText, TheDeviceCardItsRowsAndTheConnectTwoDialog) {
    check("device card", true, [this](QWidget *into, const QString &name) {
        auto *card = new ConnectedDeviceList(l10n(), {}, into);
        into->layout()->addWidget(card);
        card->setPeers({named("a", name), named("b", name)}, QStringLiteral("a"), QStringLiteral("b"));
        new ConnectPairDialog(into, {named("a", name), named("b", name)});
    });
}

TEST_F(PeerText, ThePairingQuestionsAndTheSendDialog) {
    check("pairing questions", true, [this](QWidget *into, const QString &name) {
        buildConnectionRequestDialog(into, named("a", name));
        buildDeviceListDialog(into, l10n().networkDevicesTitle(), {named("a", name), named("b", name)});
        // The dialog asks for its peers and its queue through these callbacks; the queue is always
        // empty.
        new ChooseDeviceDialog(into, clock,
                               {.peers = [name] { return QList<QrPeer>{named("a", name), named("b", name)}; },
                                .queue = [] { return QList<PickedFile>{}; }});
        new ReceiveQrDialog(into, named("me", name), 240);
    });
}

TEST_F(PeerText, HistoryRowsOfEveryKind) {
    // One row of each kind: sending, received (incoming), failed, and a sync row that hides its
    // file total.
    check("history", true, [](QWidget *into, const QString &name) {
        auto *history = new History(into);
        into->layout()->addWidget(history);
        TransferItemOptions incoming;
        incoming.incoming = true;
        TransferItemOptions sync;
        sync.hideFileTotal = true;
        history->setItems({historyRow("sending", name, name, TransferStatus::transferring),
                           historyRow("received", name, name, TransferStatus::complete, incoming),
                           historyRow("failed", name, name, TransferStatus::failed),
                           historyRow("sync", name, name, TransferStatus::transferring, sync)});
    });
}

TEST_F(PeerText, SyncTilesTheFolderCardAndTheAddSyncDialog) {
    check("transfers", true, [this](QWidget *into, const QString &name) {
        auto *profiles = new SyncProfiles({}, into);
        into->layout()->addWidget(profiles);
        // The folder path ends in the hostile name, so anything that shows the folder's last part
        // shows the name.
        const QString folder = QStringLiteral("/home/me/") + name;
        profiles->setProfiles({{QStringLiteral("p"), SyncSource::folder, QStringLiteral("a"), folder}}, {named("a", name)},
                              std::nullopt, false, l10n());
        auto *card = new ReceivedFolderCard(into);
        into->layout()->addWidget(card);
        card->setFolder(folder, [] {}, l10n());
        // NeverChooses keeps the dialog from getting a folder, should it ask for one.
        new SyncConfigDialog({named("a", name)}, QStringLiteral("p2"), std::make_shared<NeverChooses>(), into);
    });
}

TEST_F(PeerText, ErrorsQuestionsAndNotesThatQuoteAName) {
    // False: these dialogs and notes quote the name without being expected to put a cut name in a
    // tooltip.
    check("dialogs", false, [this](QWidget *into, const QString &name) {
        buildActionableErrorDialog(into, std::make_exception_ptr(platform::NetworkError(name)),
                                   QStringLiteral("Could not connect to ") + shortPeerName(name) + QLatin1Char('.'));
        buildDeleteReceiptsDialog(into, {receivedFile({}, name)});
        ReceiptExportResult moved;
        moved.moved = {QStringLiteral("/r/a")};
        // A failure line that begins with the name.
        moved.failures = {name + QStringLiteral(": Permission denied")};
        buildReceiptMoveFailedDialog(into, moved);
        auto *notes = new NoteOverlay(into, clock);
        notes->post(l10n().peerPinned(shortPeerName(name)));
    });
}

TEST_F(PeerText, TheReceivedFilesBrowser) {
    check("received files", false, [](QWidget *into, const QString &name) {
        auto *browser = new MobileReceivedHome(ReceivedBrowserCallbacks{}, false, nullptr, into);
        into->layout()->addWidget(browser);
        ReceivedBrowserState state;
        // The second file sits in a folder named after the first 40 characters of the name, so the
        // name appears both as a file and within a folder name.
        state.files = {receivedFile({}, name), receivedFile(QStringLiteral("folder ") + name.left(40), name)};
        state.title = QStringLiteral("Received files");
        state.folderPath = QStringLiteral("/home/me/") + name;
        browser->setState(state);
    });
}

// Each hostile name's tooltip must pass safeToolTip and show the same text plainToolTipShown
// gives; markup, spaces and line breaks stay as written.
TEST(PlainToolTip, ShowsTheTextAsWrittenAndALongOneCutInTheMiddle) {
    for (const Hostile &hostile : hostileNames()) {
        SCOPED_TRACE(hostile.what);
        const QString tip = plainToolTip(hostile.name);
        EXPECT_TRUE(plaintext::safeToolTip(tip));
        EXPECT_EQ(plaintext::shownToolTip(tip), plainToolTipShown(hostile.name));
    }
    const QString name = QStringLiteral("<b>Kitchen</b>\n  two  spaces");
    EXPECT_EQ(plaintext::shownToolTip(plainToolTip(name)), name) << "spaces and line breaks kept";
    // A 10,003-character name: the shown tooltip fits plainToolTipLength, keeps "end" at its tail
    // and has an ellipsis in the middle.
    const QString longName = QString(10'000, QLatin1Char('x')) + QStringLiteral("end");
    const QString shown = plainToolTipShown(longName);
    EXPECT_LE(shown.size(), plainToolTipLength);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("end")));
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2026")));
    EXPECT_EQ(plainToolTip(QString()), QString()) << "no text, no tooltip";
}

} // namespace
