// Renders the named scenes of the screens to PNG files:
//   gallery --out DIR [--scene NAME]... [--language CODE|all]... [--check] [--list]
// Each scene is rendered in each language asked for (English by default) at
// 1280 x 820 and 390 x 844; pictures of a language other than English alone
// go to DIR/CODE/. --check lays the scenes out and checks them without
// writing pictures. Exits non-zero when a scene fails to build, Qt warns, a
// text shows a glyph that no font has, or a text is cut that may not be.
#include "scenes.h"
#include "text_fit.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/qt_translations.h"
#include "app/screens/middle_ellipsis.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "platform/clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace gallery {

std::vector<Scene> &scenes() {
    static std::vector<Scene> all;
    return all;
}

} // namespace gallery

namespace {

QStringList &warnings() {
    static QStringList list;
    return list;
}

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // The offscreen platform's own limitation, not a fault of a scene.
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    warnings().append(message);
    std::fprintf(stderr, "Qt: %s\n", qPrintable(message));
}

// How many glyphs of `text` no font (with the fallbacks) can draw.
int missingGlyphs(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    // Glyph 0 is the font's "missing" box, in the primary font and every fallback.
    int missing = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) ++missing;
        }
    }
    return missing;
}

QStringList checkGlyphs(QWidget *root) {
    QStringList problems;
    const auto check = [&problems](QWidget *w, const QString &text) {
        if (text.isEmpty() || !w->isVisibleTo(w->window())) return;
        if (const int missing = missingGlyphs(text, w->font()); missing > 0) {
            problems << QStringLiteral("%1 \"%2\": %3 missing glyphs").arg(w->objectName(), text).arg(missing);
        }
    };
    for (QLabel *label : root->findChildren<QLabel *>()) check(label, label->text());
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) check(button, button->text());
    for (auto *title : root->findChildren<quaylet::MiddleEllipsisText *>()) check(title, title->shownText());
    return problems;
}

// Texts that may show cut: where the screens cut them by design, and the
// scenes' names that are too long on purpose. Every other text must show whole
// in every language at both sizes.
bool mayBeCut(const gallery::CutText &cut) {
    static const QStringList cutByDesign = {
        QStringLiteral("appBarTitle"),        // the narrow tab's title: one line, cut at the end
        QStringLiteral("tabLabel"),           // a wide tab bar's label: one line, cut at the end
        QStringLiteral("receivedFolderPath"), // the received folder: two lines, then cut
        QStringLiteral("folderPath"),         // the add-Sync dialog's folder: two lines, then cut
        QStringLiteral("syncTitle"),          // a sync profile's title: one line
        QStringLiteral("syncPeer"),           // its device, or the pair-again hint: one line
        QStringLiteral("send"),               // the Send label's lines, each cut at the end
    };
    if (cutByDesign.contains(cut.name)) return true;
    return cut.text.contains(gallery::tooLongLaptopName) || cut.text.contains(gallery::tooLongPhoneName);
}

// Lays out every open dialog as the window would show it: as large as it
// asks, no larger than the window leaves. A narrow window gives a dialog less
// width than it asks for; wrapped text then needs more height at that width.
void placeDialogs(QWidget *window) {
    const QSize room = window->size() - QSize(32, 32);
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        if (!dialog->isVisible()) continue;
        dialog->adjustSize();
        QSize size = dialog->size().boundedTo(room);
        if (size.width() < dialog->width() && dialog->layout() && dialog->layout()->hasHeightForWidth()) {
            size.setHeight(std::min(room.height(), dialog->layout()->totalHeightForWidth(size.width())));
        }
        dialog->resize(size);
    }
    platform::drainEvents();
}

// The window and, centred over it on a scrim, every dialog that is open.
QImage compose(QWidget *window) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        if (!dialog->isVisible()) continue;
        painter.fillRect(image.rect(), QColor(0, 0, 0, 80));
        const QImage picture = dialog->grab().toImage();
        painter.drawImage((image.width() - picture.width()) / 2, (image.height() - picture.height()) / 2, picture);
    }
    // Open menus and other popups, where they pop up over the window.
    for (QWidget *popup : QApplication::topLevelWidgets()) {
        if (!popup->isVisible() || !popup->windowFlags().testFlag(Qt::Popup)) continue;
        painter.drawImage(popup->pos() - window->mapToGlobal(QPoint(0, 0)), popup->grab().toImage());
    }
    return image;
}

// Builds one scene in a window of `size` speaking `language`, writes its
// picture to `file` unless that is empty, and returns what is wrong with it.
QStringList renderScene(const gallery::Scene &scene, QSize size, const QString &language, const QString &file) {
    warnings().clear();
    platform::FakeClock clock;
    auto *home = new QWidget;
    home->setObjectName(QStringLiteral("home"));
    quaylet::ScreenScope window(home, clock, {language},
                                {.reduceMotion = [] { return std::optional<bool>(true); },
                                 .windowSize = [size] { return size; }});
    window.setAutoFillBackground(true);
    window.resize(size);
    QStringList problems;
    try {
        scene.build(home);
        window.show();
        // Pictures are decoded on workers: let them and what they post back finish.
        for (int round = 0; round < 4; ++round) {
            platform::drainEvents();
            QThreadPool::globalInstance()->waitForDone();
        }
        platform::drainEvents();
        placeDialogs(&window);
        if (!file.isEmpty() && !compose(&window).save(file)) problems << QStringLiteral("cannot write ") + file;
        problems << checkGlyphs(&window);
        for (const gallery::CutText &cut : gallery::cutTexts(&window)) {
            if (!mayBeCut(cut)) problems << QStringLiteral("cut: %1 \"%2\"").arg(cut.where, cut.text);
        }
    } catch (const std::exception &e) {
        problems << QStringLiteral("scene failed: ") + QString::fromUtf8(e.what());
    }
    return problems << warnings();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler(collectWarnings);
    quaylet::theme::applyTheme(app);

    QString out = QStringLiteral("gallery-out");
    QStringList only;
    QStringList languages;
    bool pictures = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) out = args[++i];
        else if (args[i] == QLatin1String("--scene") && i + 1 < args.size()) only << args[++i];
        else if (args[i] == QLatin1String("--check")) pictures = false;
        else if (args[i] == QLatin1String("--language") && i + 1 < args.size()) {
            const QString code = args[++i];
            if (code == QLatin1String("all")) {
                languages << quaylet::appSupportedLocales();
            } else if (quaylet::appSupportedLocales().contains(code)) {
                languages << code;
            } else {
                std::fprintf(stderr, "gallery: no language \"%s\"; the languages are %s or all\n", qPrintable(code),
                             qPrintable(quaylet::appSupportedLocales().join(QLatin1Char(' '))));
                return 2;
            }
        } else if (args[i] == QLatin1String("--list")) {
            for (const auto &scene : gallery::scenes()) std::printf("%s\n", qPrintable(scene.name));
            return 0;
        }
    }
    const bool englishOnly = languages.isEmpty() || languages == QStringList{QStringLiteral("en")};
    if (languages.isEmpty()) languages << QStringLiteral("en");

    int failures = 0;
    int rendered = 0;
    for (const QString &language : languages) {
        // Qt's own controls and the layout direction follow the language, as in the app.
        quaylet::installQtTranslations(language);
        platform::drainEvents();
        const QString folder = englishOnly ? out : out + QLatin1Char('/') + language;
        if (pictures) QDir().mkpath(folder);
        for (const auto &scene : gallery::scenes()) {
            if (!only.isEmpty() && !only.contains(scene.name)) continue;
            for (const QSize size : {QSize(1280, 820), QSize(390, 844)}) {
                const QString file =
                    QStringLiteral("%1/%2-%3x%4.png").arg(folder, scene.name).arg(size.width()).arg(size.height());
                const QStringList problems = renderScene(scene, size, language, pictures ? file : QString());
                ++rendered;
                if (problems.isEmpty()) {
                    std::printf("ok   %s\n", qPrintable(file));
                } else {
                    ++failures;
                    std::printf("FAIL %s\n", qPrintable(file));
                    for (const QString &p : problems) std::printf("     %s\n", qPrintable(p));
                }
            }
        }
    }
    std::printf("%d passed, %d failed\n", rendered - failures, failures);
    return failures == 0 && rendered > 0 ? 0 : 1;
}
