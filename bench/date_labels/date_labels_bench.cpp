// How long the date labels of a redraw take: 1,000 received-file time stamps
// and 1,000 photo-library "taken" labels, in English and in Japanese. Prints
// its figures; asserts nothing.
#include "app/devices/media_library.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/formatters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace quaylet;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int labels = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *language : {"en", "ja"}) {
        const auto l10n = lookupAppLocalizations(QString::fromLatin1(language));
        // The first label of a language builds its formatters; a redraw pays the rest.
        formatTimestamp(now, *l10n, now);
        mediaTakenLabel(MediaAsset{QStringLiteral("warm"), MediaKind::image, now, now, 1, 1, {}}, *l10n);

        qint64 length = 0; // keeps the work from being optimised away
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < labels; ++i) length += formatTimestamp(now.addSecs(-3600LL * i), *l10n, now).size();
        const double stampsMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        for (int i = 0; i < labels; ++i) {
            const MediaAsset item{QString::number(i), MediaKind::image, now.addSecs(-600LL * i), now, 4032, 3024, {}};
            length += mediaTakenLabel(item, *l10n).size();
        }
        const double takenMs = timer.nsecsElapsed() / 1e6;
        std::printf("%s: %d received-file time stamps %.1f ms, %d photo taken labels %.1f ms (%lld characters)\n",
                    language, labels, stampsMs, labels, takenMs, static_cast<long long>(length));
    }
    return 0;
}
