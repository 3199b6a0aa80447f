#include "UnoSession.h"

#include "office/Office.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/uri.hxx>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace office::uno {

using namespace css::uno;

namespace {

constexpr int kConnectTimeoutMs = 30000;
constexpr int kConnectRetryMs = 50;
constexpr int kTerminateGraceMs = 2000;
// soffice.bin exits with this code when it wants to be started again (e.g. a fresh profile).
constexpr int kRestartExitCode = 81;

const char* const kProgramDir = QW_OFFICE_PROGRAM_DIR;

// The local UNO context only needs the office's type library, so the bridge can marshal its types.
// Built once; never destroyed, since UNO's own teardown at exit is not ordered with ours.
Reference<XComponentContext> localContext() {
    static Reference<XComponentContext>* ctx = nullptr;
    if (!ctx) {
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP", QByteArray("vnd.sun.star.pathname:") + kProgramDir + "/fundamentalrc");
        ctx = new Reference<XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    }
    return *ctx;
}

// The bridge writes to the office's pipe from a thread of its own. When the office dies, that write
// raises SIGPIPE, whose default action ends the whole process; ignored, the write fails with EPIPE
// and the bridge reports itself disposed, which the calls turn into an Error and a restart. Set
// for the process (a signal's disposition is not per thread) before the first office starts.
void ignoreBrokenPipes() {
    static const bool done = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
    }();
    (void)done;
}

module::Host gHost;

} // namespace

OUString toOU(const QString& s) {
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

QString fromOU(const OUString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

OUString fileUrl(const QString& path) {
    return toOU(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue prop(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<css::beans::PropertyValue> props(std::initializer_list<css::beans::PropertyValue> list) {
    return Sequence<css::beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

QString describeCaught() {
    const Any caught = cppu::getCaughtException();
    const auto* e = static_cast<const Exception*>(caught.getValue());
    QString message = e ? fromOU(e->Message).trimmed() : QString();
    const QString type = fromOU(caught.getValueTypeName()).section('.', -1);
    return message.isEmpty() ? type : type + ": " + message;
}

Session& Session::get() {
    static Session* session = nullptr;
    if (!session) {
        session = new Session;
        // A forgotten shutdown() must not leave an office behind.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { Session::get().shutdown(); });
    }
    return *session;
}

bool Session::onManagingThread() {
    if (!m_manager)
        m_manager = QThread::currentThread();
    return QThread::currentThread() == m_manager;
}

bool Session::isRunning() {
    if (m_lost)
        return false;
    // The process object belongs to the managing thread.
    if (!onManagingThread())
        return m_pid != 0;
    return m_process && m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(0);
}

qint64 Session::processId() {
    return isRunning() ? qint64(m_pid) : 0;
}

Error Session::connected() {
    if (!onManagingThread()) {
        if (m_desktop.is() && !m_lost)
            return {};
        return {OfficeConnectionLost, QStringLiteral("LibreOffice stopped.")};
    }
    if (m_desktop.is() && isRunning())
        return {};
    if (m_lost || m_desktop.is() || m_process)
        connectionLost();
    Error e = startAndConnect();
    if (e && m_endedAtStartup && m_profileLock) {
        // The lasting profile is only a cache; a damaged one must not keep the office from starting.
        QDir(m_profile).removeRecursively();
        e = startAndConnect();
    }
    return e;
}

QString Session::officeBinary() const {
    QString soffice = host().officeProgram();
    if (soffice.isEmpty()) {
        soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            soffice = QString::fromUtf8(kProgramDir) + "/soffice";
    }
    const QFileInfo info(soffice);
    if (!info.exists())
        return {};
    // soffice is a script that starts a launcher that starts soffice.bin. We start soffice.bin
    // ourselves so that the process we hold, watch and kill is the office itself.
    const QString bin = QFileInfo(info.canonicalFilePath()).dir().filePath("soffice.bin");
    if (QFileInfo(bin).isExecutable())
        return bin;
    return info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString Session::profileDir() {
    if (!m_profile.isEmpty())
        return m_profile;
    // A profile that lasts makes the first start faster. Only one office may use a profile, so a
    // second instance of the application gets a throw-away one.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        auto* lock = new QLockFile(cache + "/office-profile.lock");
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_profileLock = lock;
            m_profile = cache + "/office-profile";
            return m_profile;
        }
        delete lock;
    }
    m_tempProfile = new QTemporaryDir(QDir::tempPath() + "/qw-office-XXXXXX");
    m_profile = m_tempProfile->path();
    return m_profile;
}

Error Session::startAndConnect() {
    m_endedAtStartup = false;
    const QString bin = officeBinary();
    if (bin.isEmpty())
        return {OfficeNotFound, QStringLiteral("LibreOffice (soffice) was not found.")};

    Reference<css::bridge::XUnoUrlResolver> resolver;
    try {
        resolver = css::bridge::UnoUrlResolver::create(localContext());
    } catch (const cppu::BootstrapException& e) {
        return {OfficeStartFailed, "UNO bootstrap failed: " + fromOU(e.getMessage())};
    } catch (const Exception&) {
        return {OfficeStartFailed, "UNO bootstrap failed: " + describeCaught()};
    }

    const QString profileUrl = QUrl::fromLocalFile(profileDir()).toString(QUrl::FullyEncoded);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("URE_BOOTSTRAP"); // ours, for the local context only
    env.insert("SAL_ENABLE_FILE_LOCKING", "1");

    ignoreBrokenPipes();
    QDeadlineTimer deadline(kConnectTimeoutMs);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString pipe = QStringLiteral("qw_office_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++m_launches)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        m_pipe = pipe;
        // A killed office leaves its temporary files behind; give it a folder we remove.
        m_childTemp = new QTemporaryDir(QDir::tempPath() + "/qw-office-tmp-XXXXXX");
        if (m_childTemp->isValid())
            env.insert("TMPDIR", m_childTemp->path());
        m_process = new QProcess;
        m_process->setProgram(bin);
        m_process->setArguments({"--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                                 "--nolockcheck", "-env:UserInstallation=" + profileUrl,
                                 "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"});
        m_process->setProcessEnvironment(env);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // Should we die without shutdown(), the office goes with us. (SIGPIPE stays ignored across
        // exec; the office ignores it itself anyway.)
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process->start();
        if (!m_process->waitForStarted(10000)) {
            const QString why = m_process->errorString();
            endProcess(0);
            return {OfficeStartFailed, "LibreOffice could not be started: " + why};
        }
        m_pid = m_process->processId();

        const OUString url = toOU("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
        bool restart = false;
        while (!m_context.is()) {
            try {
                Reference<XInterface> remote = resolver->resolve(url);
                m_context.set(remote, UNO_QUERY);
            } catch (const css::connection::NoConnectException&) {
            } catch (const Exception&) {
                const QString why = describeCaught();
                endProcess(0);
                return {OfficeStartFailed, "Could not connect to LibreOffice: " + why};
            }
            if (m_context.is())
                break;
            if (!isRunning()) {
                const int code = m_process->exitCode();
                endProcess(0);
                if (code == kRestartExitCode) {
                    restart = true;
                    break;
                }
                m_endedAtStartup = true;
                return {OfficeStartFailed,
                        QStringLiteral("LibreOffice ended at start-up (exit code %1).").arg(code)};
            }
            if (deadline.hasExpired()) {
                endProcess(0);
                return {OfficeStartFailed, QStringLiteral("LibreOffice did not answer within %1 seconds.")
                                               .arg(kConnectTimeoutMs / 1000)};
            }
            QThread::msleep(kConnectRetryMs);
        }
        if (restart)
            continue;
        try {
            m_desktop = css::frame::Desktop::create(m_context);
        } catch (const Exception&) {
            const QString why = describeCaught();
            endProcess(0);
            return {OfficeStartFailed, "LibreOffice did not give its desktop: " + why};
        }
        ++m_generation;
        configure();
        return {};
    }
    return {OfficeStartFailed, QStringLiteral("LibreOffice kept asking to be restarted.")};
}

void Session::configure() {
    // Settings of our private profile. Each is set on its own: one the office lacks must not keep
    // the others from taking effect.
    struct Setting {
        const char* node;
        const char* name;
        Any value;
    };
    const Setting settings[] = {
        // Lock files would tell the user's own office that a file we merely read is "in use".
        {"/org.openoffice.Office.Common/Misc", "UseLocking", Any(false)},
        // A template is never to reach outside: linked pictures and objects of a document loaded
        // without a trusted referer (ours never have one) are not fetched...
        {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", Any(true)},
        // ...and links of a text document are never updated (2: never).
        {"/org.openoffice.Office.Writer/Content/Update", "Link", Any(sal_Int32(2))},
    };
    Reference<css::lang::XMultiServiceFactory> provider;
    try {
        provider = css::configuration::theDefaultProvider::get(m_context);
    } catch (const Exception&) {
        return;
    }
    for (const Setting& setting : settings) {
        try {
            css::beans::NamedValue path;
            path.Name = "nodepath";
            path.Value <<= OUString::createFromAscii(setting.node);
            Sequence<Any> args(1);
            args.getArray()[0] <<= path;
            Reference<css::container::XNameReplace> node(
                provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess",
                                                      args),
                UNO_QUERY_THROW);
            node->replaceByName(OUString::createFromAscii(setting.name), setting.value);
            Reference<css::util::XChangesBatch>(node, UNO_QUERY_THROW)->commitChanges();
        } catch (const Exception&) {
            // The documents' own loading options still keep macros off and links unrefreshed.
        }
    }
}

void Session::endProcess(int graceMs) {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(graceMs)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    delete m_process;
    m_process = nullptr;
    m_pid = 0;
    delete m_childTemp;
    m_childTemp = nullptr;
    // The socket of the pipe it listened on (a killed office cannot remove it).
    if (!m_pipe.isEmpty())
        QFile::remove(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(m_pipe));
    m_pipe.clear();
}

void Session::connectionLost() {
    if (!onManagingThread()) {
        m_lost = true;
        return;
    }
    // The references point into a disposed bridge; dropping them calls nothing remote.
    m_desktop.clear();
    m_context.clear();
    endProcess(0);
    m_lost = false;
}

void Session::interrupt() {
    if (!onManagingThread() || m_pid == 0)
        return;
    // By its id alone: the process object is left to connectionLost, after the waiting call has
    // failed and no other thread reads the session any more.
    ::kill(pid_t(qint64(m_pid)), SIGKILL);
    m_lost = true;
}

void Session::shutdown() {
    if (m_desktop.is() && isRunning()) {
        try {
            m_desktop->terminate();
        } catch (const Exception&) {
            // It may die before it answers; that is what we asked for.
        }
    }
    m_desktop.clear();
    m_context.clear();
    endProcess(kTerminateGraceMs);
    m_lost = false;
    delete m_profileLock;
    m_profileLock = nullptr;
    delete m_tempProfile;
    m_tempProfile = nullptr;
    m_profile.clear();
}

const module::Host& host() {
    return gHost;
}

void setHost(const module::Host& h) {
    gHost = h;
}

} // namespace office::uno
