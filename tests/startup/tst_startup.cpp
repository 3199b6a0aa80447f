// Start-up loads neither the office's UNO runtime, nor the secret store's client and D-Bus, nor the
// sound, chart and print libraries: they come with their modules at first use.
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file names of the shared libraries a process has mapped.
QSet<QString> mappedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression library(QStringLiteral("\\s(/\\S+\\.so[.0-9]*)$"),
                                            QRegularExpression::MultilineOption);
    QSet<QString> names;
    const QString text = QString::fromUtf8(maps.readAll());
    for (auto m = library.globalMatch(text); m.hasNext();)
        names.insert(QFileInfo(m.next().captured(1)).fileName());
    return names;
}

bool loadedOnFirstUse(const QString& library) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(libuno_|libqt6keychain|libQt6DBus|libdbus-|libQt6Multimedia|libQt6Charts|libQt6OpenGL|"
        "libcups|libpq\\.|libqw_)"));
    return pattern.match(library).hasMatch();
}

} // namespace

class tst_startup : public QObject {
    Q_OBJECT

private slots:
    void shownWindowLoadsNothingOfFirstUse() {
        // A bare main window, shown, for what any Qt Widgets program maps.
        QMainWindow bare;
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        const QSet<QString> own = mappedLibraries(QCoreApplication::applicationPid());
        QVERIFY(!own.isEmpty());

        // A copy of the program in a folder of its own is a fresh application folder.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("quillwright"));
        QVERIFY(QFile::copy(QStringLiteral(QW_PROGRAM), program));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QW_ANNOUNCE_SHOWN"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("shown\n") || p.state() != QProcess::Running, 30000);
        QVERIFY2(out.contains("shown\n"), p.readAllStandardError().constData());
        const QSet<QString> theirs = mappedLibraries(p.processId());
        p.kill();
        p.waitForFinished();

        QStringList early, extra;
        for (const QString& library : theirs) {
            if (!own.contains(library))
                extra << library;
            // D-Bus may come with Qt Gui itself; only what a bare program does not map counts then.
            if (loadedOnFirstUse(library) && !own.contains(library))
                early << library;
        }
        extra.sort();
        qInfo().noquote() << "mapped beyond a bare Qt main window:" << extra.join(QLatin1Char(' '));
        QVERIFY(!theirs.isEmpty());
        QVERIFY2(early.isEmpty(),
                 qPrintable(QStringLiteral("loaded at start: ") + early.join(QLatin1Char(' '))));
    }

    // The window is painted before the databases are unlocked, and the unlock derives each file's
    // key once.
    void paintsBeforeUnlocking() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("quillwright"));
        QVERIFY(QFile::copy(QStringLiteral(QW_PROGRAM), program));
        QCOMPARE(QProcess::execute(QStringLiteral(QW_SETUP), {dir.path()}), 0);
        // As a user who has chosen to go on with the built-in password: the start asks nothing.
        QFile ini(dir.filePath(QStringLiteral("data/database.ini")));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Security]\nBuiltInPassword=kept\n");
        ini.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QW_ANNOUNCE_SHOWN"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("shown\n") || p.state() != QProcess::Running, 30000);
        QCOMPARE(out, QByteArray("painted\nshown\n"));
        p.write("\n");
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("derived") || p.state() != QProcess::Running, 30000);
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).endsWith('\n'), 5000);
        p.kill();
        p.waitForFinished();
        QCOMPARE(out, QByteArray("painted\nshown\nunlocked, keys derived: 2\n"));
    }
};

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
