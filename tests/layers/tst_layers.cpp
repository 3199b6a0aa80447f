// Reads the #include "..." lines of every file under src/ and checks the layers: each folder includes
// only itself and the folders below it, and no files include each other in a circle.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Lower layers first; the subsystem folders share one layer and never include each other.
const QHash<QString, int>& layers() {
    static const QHash<QString, int> l = {
        {QStringLiteral("platform"), 0},
        {QStringLiteral("domain"), 1},
        {QStringLiteral("storage"), 2},
        {QStringLiteral("reference"), 3},
        {QStringLiteral("jobrecords"), 3},
        {QStringLiteral("templating"), 3},
        {QStringLiteral("reporting"), 3},
        {QStringLiteral("backup"), 3},
        {QStringLiteral("database"), 3},
        {QStringLiteral("about"), 3},
        {QStringLiteral("production"), 3},
        {QStringLiteral("invoicing"), 3},
        {QStringLiteral("workspace"), 4},
        {QStringLiteral("app"), 5},
        {QString(), 6}, // main.cpp
    };
    return l;
}

QString folderOf(const QString& rel) {
    const int slash = rel.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rel.left(slash);
}

struct Graph {
    QStringList files;                 // paths relative to src/
    QHash<QString, QStringList> edges; // file -> the files of src/ it includes
    QStringList unresolved;            // includes in quotes that name no file of src/
};

Graph readGraph(const QString& src) {
    Graph g;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir root(src);
    while (it.hasNext())
        g.files << root.relativeFilePath(it.next());
    const QSet<QString> known(g.files.begin(), g.files.end());
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    for (const QString& f : std::as_const(g.files)) {
        QFile file(root.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) {
            g.unresolved << f + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            // The office layer names its own headers from src/platform/.
            const QString here = QFileInfo(f).path();
            QString target;
            for (const QString& base : {here, QString(), QStringLiteral("platform")}) {
                const QString cand = QDir::cleanPath(base.isEmpty() ? name : base + QLatin1Char('/') + name);
                if (known.contains(cand)) {
                    target = cand;
                    break;
                }
            }
            if (target.isEmpty())
                g.unresolved << f + QStringLiteral(" -> ") + name;
            else if (target != f)
                g.edges[f] << target;
        }
    }
    return g;
}

// Includes of a folder's file into a folder of its own layer or above.
QStringList upwardIncludes(const Graph& g) {
    QStringList wrong;
    for (auto e = g.edges.cbegin(); e != g.edges.cend(); ++e) {
        const QString from = folderOf(e.key());
        for (const QString& to : e.value()) {
            const QString target = folderOf(to);
            if (target != from && layers().value(target, 99) >= layers().value(from, -1))
                wrong << e.key() + QStringLiteral(" -> ") + to;
        }
    }
    return wrong;
}

// A header with its source files (X.h, X.cpp and X_*.cpp) is one unit: the circle that matters is
// between units, since a unit's files are one piece of code.
QString unitOf(const QString& file, const QSet<QString>& files) {
    const QFileInfo fi(file);
    const QString dir = fi.path() == QLatin1String(".") ? QString() : fi.path() + QLatin1Char('/');
    const QString base = fi.completeBaseName();
    for (const QString& candidate : {base, base.section(QLatin1Char('_'), 0, 0)})
        if (files.contains(dir + candidate + QStringLiteral(".h")))
            return dir + candidate;
    return dir + base;
}

Graph unitGraph(const Graph& g) {
    const QSet<QString> files(g.files.begin(), g.files.end());
    Graph u;
    for (const QString& f : g.files)
        if (!u.files.contains(unitOf(f, files)))
            u.files << unitOf(f, files);
    for (auto e = g.edges.cbegin(); e != g.edges.cend(); ++e) {
        const QString from = unitOf(e.key(), files);
        for (const QString& to : e.value()) {
            const QString target = unitOf(to, files);
            if (target != from && !u.edges.value(from).contains(target))
                u.edges[from] << target;
        }
    }
    return u;
}

// The first circle of includes found, as the path around it; empty when there is none.
QStringList findCircle(const Graph& g) {
    enum State { Unseen, OnPath, Done };
    QHash<QString, State> state;
    QStringList path;
    QStringList circle;
    std::function<bool(const QString&)> visit = [&](const QString& f) {
        state[f] = OnPath;
        path << f;
        for (const QString& to : g.edges.value(f)) {
            if (state.value(to, Unseen) == OnPath) {
                circle = path.mid(path.indexOf(to)) << to;
                return true;
            }
            if (state.value(to, Unseen) == Unseen && visit(to))
                return true;
        }
        path.removeLast();
        state[f] = Done;
        return false;
    };
    for (const QString& f : g.files)
        if (state.value(f, Unseen) == Unseen && visit(f))
            break;
    return circle;
}

} // namespace

class tst_layers : public QObject {
    Q_OBJECT
private slots:
    void everyFolderHasALayer() {
        const Graph g = readGraph(QStringLiteral(QW_SOURCE_DIR));
        QVERIFY(g.files.size() > 10);
        for (const QString& f : g.files)
            QVERIFY2(layers().contains(folderOf(f)),
                     qPrintable(QStringLiteral("folder without a layer: ") + f));
        // Generated headers (the UNO types, moc output) are included with angle brackets.
        QVERIFY2(g.unresolved.isEmpty(), qPrintable(g.unresolved.join(QLatin1Char('\n'))));
    }

    void includesPointDownTheLayers() {
        const QStringList wrong = upwardIncludes(readGraph(QStringLiteral(QW_SOURCE_DIR)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void noFilesIncludeEachOtherInACircle() {
        const QStringList circle = findCircle(unitGraph(readGraph(QStringLiteral(QW_SOURCE_DIR))));
        QVERIFY2(circle.isEmpty(), qPrintable(circle.join(QStringLiteral(" -> "))));
    }

    // The check itself finds what it is there for: a rule that reaches for storage, storage that
    // reaches for a window, an include between two subsystems, and a circle.
    void theCheckFindsWrongIncludes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* folder : {"domain", "storage", "workspace", "reporting", "backup"})
            QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        auto write = [&](const char* rel, const QByteArray& text) {
            QFile f(dir.filePath(QString::fromLatin1(rel)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("domain/Rule.h", "#include \"storage/A.h\"\n");
        write("storage/A.h", "#include \"workspace/B.h\"\n");
        write("workspace/B.h", "#include \"storage/A.h\"\n");
        write("reporting/R.cpp", "#include \"backup/S.h\"\n#include \"storage/A.h\"\n");
        write("backup/S.h", "\n");
        // Two units whose sources include each other's headers.
        write("storage/P.h", "\n");
        write("storage/P.cpp", "#include \"storage/Q.h\"\n");
        write("storage/Q.h", "\n");
        write("storage/Q_more.cpp", "#include \"storage/P.h\"\n");
        const Graph g = readGraph(dir.path());
        QStringList wrong = upwardIncludes(g);
        wrong.sort();
        QCOMPARE(wrong, (QStringList{QStringLiteral("domain/Rule.h -> storage/A.h"),
                                     QStringLiteral("reporting/R.cpp -> backup/S.h"),
                                     QStringLiteral("storage/A.h -> workspace/B.h")}));
        QCOMPARE(findCircle(g).size(), 3);
        Graph units = g;
        units.edges.remove(QStringLiteral("storage/A.h")); // only the circle of P and Q is left
        QVERIFY(findCircle(units).isEmpty());
        QCOMPARE(findCircle(unitGraph(units)).size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
