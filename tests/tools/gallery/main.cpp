// Renders the named scenes of the screens to PNG files:
//   gallery --out DIR [--scene NAME]... [--list]
// Exits non-zero when a scene fails to build, Qt warns, or a text shows a
// glyph that no font has.
#include "scenes.h"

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
#include <QPainter>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>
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

// The window and, centred over it on a scrim, every dialog that is open.
QImage compose(QWidget *window) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (QDialog *dialog : window->findChildren<QDialog *>()) {
        if (!dialog->isVisible()) continue;
        painter.fillRect(image.rect(), QColor(0, 0, 0, 80));
        dialog->adjustSize();
        const QSize size = dialog->size().boundedTo(window->size() - QSize(32, 32));
        dialog->resize(size);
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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler(collectWarnings);
    quaylet::theme::applyTheme(app);

    QString out = QStringLiteral("gallery-out");
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) out = args[++i];
        else if (args[i] == QLatin1String("--scene") && i + 1 < args.size()) only << args[++i];
        else if (args[i] == QLatin1String("--list")) {
            for (const auto &scene : gallery::scenes()) std::printf("%s\n", qPrintable(scene.name));
            return 0;
        }
    }
    QDir().mkpath(out);

    int failures = 0;
    int rendered = 0;
    for (const auto &scene : gallery::scenes()) {
        if (!only.isEmpty() && !only.contains(scene.name)) continue;
        for (const QSize size : {QSize(1280, 820), QSize(390, 844)}) {
            warnings().clear();
            platform::FakeClock clock;
            auto *home = new QWidget;
            home->setObjectName(QStringLiteral("home"));
            quaylet::ScreenScope window(home, clock, {QStringLiteral("en")},
                                        {.reduceMotion = [] { return std::optional<bool>(true); },
                                         .windowSize = [size] { return size; }});
            window.setAutoFillBackground(true);
            window.resize(size);
            const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(out, scene.name).arg(size.width()).arg(size.height());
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
                const QImage image = compose(&window);
                if (!image.save(file)) problems << QStringLiteral("cannot write ") + file;
                problems << checkGlyphs(&window);
            } catch (const std::exception &e) {
                problems << QStringLiteral("scene failed: ") + QString::fromUtf8(e.what());
            }
            problems << warnings();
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
    std::printf("%d passed, %d failed\n", rendered - failures, failures);
    return failures == 0 && rendered > 0 ? 0 : 1;
}
