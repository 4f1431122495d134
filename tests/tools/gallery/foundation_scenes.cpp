// Scenes of the shared pieces: theme, icons, brand mark, titles, badges,
// formatters, the error dialog, notes and the questions about received files.
#include "scenes.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/app_dialog.h"
#include "app/screens/brand_mark.h"
#include "app/screens/duration_badge.h"
#include "app/screens/error_dialog.h"
#include "app/screens/file_types.h"
#include "app/screens/formatters.h"
#include "app/screens/icons.h"
#include "app/screens/middle_ellipsis.h"
#include "app/screens/theme.h"
#include "app/screens/view_enums.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files.h"
#include "platform/errors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <numbers>

using namespace quaylet;
using gallery::SceneRegistrar;

namespace {

// Installs the layout on home itself, so a scene that calls this cannot give home another layout;
// the margins and spacing are shared by every scene built on it.
QVBoxLayout *column(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    return layout;
}

// Plain text keeps markup-like names shown literally, and word wrap lets a long line grow downward
// in the 390-wide window instead of widening it.
QLabel *plain(const QString &text, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void themeScene(QWidget *home) {
    QVBoxLayout *layout = column(home);
    layout->addWidget(plain(QStringLiteral("Buttons")));
    auto *buttons = new QGridLayout;
    auto *text = new QPushButton(QStringLiteral("Cancel"));
    auto *filled = new QPushButton(QStringLiteral("Send"));
    filled->setProperty("variant", QStringLiteral("filled"));
    auto *tonal = new QPushButton(QStringLiteral("Delete"));
    tonal->setProperty("variant", QStringLiteral("tonal"));
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setProperty("variant", QStringLiteral("filled"));
    disabled->setEnabled(false);
    int n = 0;
    for (QPushButton *b : {text, filled, tonal, disabled}) {
        // n / 2 and n % 2 fill two columns row by row: Cancel at (0,0), Send at (0,1), Delete at
        // (1,0) and Disabled at (1,1).
        buttons->addWidget(b, n / 2, n % 2);
        ++n;
    }
    buttons->setColumnStretch(2, 1);
    layout->addLayout(buttons);

    layout->addWidget(plain(QStringLiteral("Icons")));
    auto *grid = new QGridLayout;
    QList<QLabel *> glyphs;
    for (FileCategory category : fileCategories) glyphs << icons::iconLabel(categoryIcon(category), 28);
    glyphs << icons::iconLabel(icons::Icon::insertDriveFile, 28);
    for (DeskSource source : deskSources) glyphs << icons::iconLabel(deskSourceIcon(source), 28);
    for (AsideTab tab : asideTabs) glyphs << icons::iconLabel(asideTabIcon(tab), 28);
    for (icons::Icon icon : {icons::Icon::photo, icons::Icon::videocam, icons::Icon::photoAlbum, icons::Icon::close,
                             icons::Icon::check}) {
        glyphs << icons::iconLabel(icon, 28);
    }
    glyphs << icons::iconLabel(icons::Icon::errorOutline, 28, QColor::fromRgba(theme::errorAccent));
    // Eight glyphs to a row: the tenth, i = 9, lands in row 1, column 1; column 8 stretches next
    // so the grid stays packed to the left.
    for (int i = 0; i < glyphs.size(); ++i) grid->addWidget(glyphs[i], i / 8, i % 8);
    grid->setColumnStretch(8, 1);
    layout->addLayout(grid);

    // Many scripts in one label, so main's glyph check, which counts missing-glyph boxes in each
    // visible label, fails the scene when any of them lacks a font.
    layout->addWidget(plain(QStringLiteral("Scripts: English, Deutsch, Español, Русский, العربية, हिन्दी, 日本語, 한국어, 中文, Tiếng Việt, Türkçe")));
    layout->addStretch(1);
}

// The splash's dark background, for the brand mark scene.
class SplashBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The radius is 1.4 times the shorter side and the centre sits on the top edge at a fifth
        // of the width: at 1280 x 820 that is radius 1148 about (256, 0). The last two stops share
        // a colour, so the fill is flat past 62% of the radius.
        const double radius = 1.4 * std::min(width(), height());
        QRadialGradient gradient(QPointF(width() * 0.2, 0), radius);
        gradient.setColorAt(0, QColor::fromRgba(0xFF1C2A4C));
        gradient.setColorAt(0.62, QColor::fromRgba(0xFF0A1220));
        gradient.setColorAt(1, QColor::fromRgba(0xFF0A1220));
        painter.fillRect(rect(), gradient);
    }
};

void brandMarkScene(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    // No margins, so the backdrop covers the window; stretches on all four sides of the row centre
    // the marks both ways.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new SplashBackdrop;
    layout->addWidget(backdrop);
    auto *inner = new QVBoxLayout(backdrop);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new BrandMark(200));
    row->addWidget(new BrandMark(96, std::numbers::pi / 3));
    row->addWidget(new BrandMark(32));
    row->addStretch(1);
    inner->addStretch(1);
    inner->addLayout(row);
    inner->addStretch(1);
}

void titlesScene(QWidget *home) {
    QVBoxLayout *layout = column(home);
    const QStringList names{
        QStringLiteral("A very long holiday video from the beach in the summer.mp4"),
        QStringLiteral("Quarterly report with all appendices and the final figures.pdf"),
        QStringLiteral("archive-of-everything.backup-2024"),
        QStringLiteral("Fotos vom Geburtstag der Großmutter – komplett.heic"),
        QStringLiteral("\u062a\u0642\u0631\u064a\u0631 \u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a \u0627\u0644\u0633\u0646\u0648\u064a \u0627\u0644\u0646\u0647\u0627\u0626\u064a.docx"),
        QStringLiteral("旅行の写真と動画のまとめ（最終版）.zip"),
        QStringLiteral("<b>not bold</b> & friends.txt"),
    };
    for (const QString &name : names) {
        auto *row = new QHBoxLayout;
        row->addWidget(icons::iconLabel(fileIcon(name), 24));
        auto *title = new MiddleEllipsisText(name);
        // main's glyph check prints this object name when the title has missing glyphs.
        title->setObjectName(QStringLiteral("title"));
        title->setMaximumWidth(300);
        row->addWidget(title, 1);
        // A made-up size that grows with the name: the 33-character archive name gives 33 × 98,765
        // = 3,259,245 bytes.
        row->addWidget(plain(formatBytes(static_cast<qint64>(name.size()) * 98'765)));
        layout->addLayout(row);
    }
    auto *badges = new QHBoxLayout;
    // 5, 65 and 3725 seconds are 5 s, 1 min 5 s and 1 h 2 min 5 s, so the badge is shown with
    // seconds only, with minutes and with hours.
    for (int seconds : {5, 65, 3725}) badges->addWidget(new DurationBadge(std::chrono::seconds(seconds)));
    badges->addStretch(1);
    layout->addLayout(badges);
    layout->addStretch(1);
}

void formattersScene(QWidget *home) {
    QVBoxLayout *layout = column(home);
    const AppLocalizations &l10n = AppLocalizations::of(home);
    // A fixed moment instead of the clock, so every run formats the same text; the three ages
    // below are all measured against it.
    const QDateTime now = QDateTime(QDate(2024, 1, 5), QTime(16, 0));
    QStringList lines;
    // 1,048,575 is one byte short of 1024 × 1024 and 1,073,741,824 is exactly 1024³, so sizes just
    // below and at powers of 1024 are shown.
    for (qint64 n : {512LL, 1280LL, 1'048'575LL, 1'073'741'824LL}) lines << formatBytes(n);
    for (qint64 n : {1000LL, 1125LL, 25'000LL}) lines << formatCount(n);
    lines << formatTimestamp(now.addSecs(-3600), l10n, now) << formatTimestamp(now.addDays(-1), l10n, now)
          << formatTimestamp(now.addDays(-9), l10n, now);
    // These take their locale from the third argument, not from the scene's language; the next
    // line mixes a Japanese date with a Hindi time.
    lines << formatSkeleton(now, "MMMd", QStringLiteral("ar")) + QStringLiteral(", ") + formatSkeleton(now, "Hm", QStringLiteral("ar"));
    lines << formatSkeleton(now, "MMMd", QStringLiteral("ja")) + QStringLiteral(" ") + formatSkeleton(now, "Hm", QStringLiteral("hi"));
    for (const QString &line : lines) layout->addWidget(plain(line));
    layout->addStretch(1);
}

void errorDialogScene(QWidget *home) {
    column(home)->addWidget(plain(QStringLiteral("The page under the dialog.")));
    // The dialog takes the error as an exception_ptr, so a NetworkError is built and wrapped here
    // as if it had been caught.
    AppDialog *dialog = buildActionableErrorDialog(
        home, std::make_exception_ptr(platform::NetworkError(QStringLiteral("Connection refused (192.168.1.20:42443)"))),
        QStringLiteral("Could not send 3 files to <Kitchen Mac>."));
    // Shown but not sized here: main's placeDialogs fits each visible dialog to the window and
    // compose centres it over a scrim.
    dialog->show();
}

void noteScene(QWidget *home) {
    column(home)->addWidget(plain(QStringLiteral("A page with a note at its bottom.")));
    showNote(home, QStringLiteral("Transfer complete — holiday.mp4 is on Kitchen Mac."));
    showNote(home, QStringLiteral("queued behind the first"));
}

void moveFailedScene(QWidget *home) {
    ReceiptExportResult result;
    // One file moved and two failures, each written as a file name, a colon and a reason.
    result.moved = {QStringLiteral("/r/Bob/b.jpg")};
    result.failures = {QStringLiteral("a.jpg: Bad state: A file with this name already exists."),
                       QStringLiteral("notes.txt: Could not copy /r/Bob/notes.txt to /media/usb/notes.txt: No space left on device")};
    buildReceiptMoveFailedDialog(home, result)->show();
}

void deleteQuestionScene(QWidget *home) {
    // Fields in the order entry() in received_scenes.cpp uses: name, absolute path, relative path,
    // a size of 1 byte, and a null modification time.
    const LocalFile one{QStringLiteral("holiday.mp4"), QStringLiteral("/r/Bob/holiday.mp4"), QStringLiteral("Bob/holiday.mp4"), 1, {}};
    buildDeleteReceiptsDialog(home, {one})->show();
}

// main selects scenes with --scene and names picture files by scene name, so each name must differ
// across all the gallery's files.
const SceneRegistrar registered[] = {
    {"theme", themeScene},
    {"brand-mark", brandMarkScene},
    {"titles-and-badges", titlesScene},
    {"formatters", formattersScene},
    {"error-dialog", errorDialogScene},
    {"note", noteScene},
    {"receipt-move-failed", moveFailedScene},
    {"delete-receipts", deleteQuestionScene},
};

} // namespace
