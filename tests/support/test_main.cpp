// Every test binary starts here: an offscreen QApplication whose home and XDG
// folders live in a fresh temporary folder, so no test touches the user's files.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv) {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quaylet-test-home-XXXXXX"));
    if (!home.isValid()) return 2;
    const QByteArray root = home.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray dir = root + "/" + QByteArray(name).toLower();
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(name, dir.constData(), 1);
    }
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaylet"));
    QApplication::setOrganizationName(QStringLiteral("Quaylet"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
