#pragma once

// Internal to the office module: the UNO side of the office process. Only the module's .cpp files
// include it (it needs the generated UNO headers).

#include "office/OfficeError.h"
#include "office/OfficeModule.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <QString>
#include <atomic>
#include <initializer_list>

class QLockFile;
class QProcess;
class QTemporaryDir;
class QThread;

namespace office {
namespace css = com::sun::star;
using rtl::OUString;
} // namespace office

namespace office::uno {

using css::uno::Reference;

OUString toOU(const QString& s);
QString fromOU(const OUString& s);
OUString fileUrl(const QString& path);

css::beans::PropertyValue prop(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> props(std::initializer_list<css::beans::PropertyValue> list);

// The thin side's services, given when the module is loaded.
const module::Host& host();
void setHost(const module::Host& host);

// "Type: message" of the exception being handled, for an Error's description.
QString describeCaught();

// The process and our connection to it. One per application, managed by one thread: the first that
// asks for it (the interface thread), which alone starts, ends and forgets the process. Another
// thread may make calls into an office that thread has connected; it never starts one, and a
// connection it finds dead is only marked lost, for the managing thread to forget at its next call.
class Session {
public:
    static Session& get();

    // Running and connected, starting the office if needed. On another thread than the managing one:
    // connected already, or OfficeConnectionLost.
    Error connected();
    // Counts connections; a document whose generation differs was loaded in an office now gone.
    int generation() const { return m_generation; }
    Reference<css::uno::XComponentContext> context() const { return m_context; }
    Reference<css::frame::XDesktop2> desktop() const { return m_desktop; }

    // The bridge reported itself dead: forget it and end what is left of the process.
    void connectionLost();
    void shutdown();
    bool isRunning();
    qint64 processId();
    // Kills the office at once (managing thread only), so that a call another thread is waiting in
    // fails on the disposed bridge; the connection is forgotten at the next call of this thread.
    void interrupt();

private:
    bool onManagingThread();
    Session() = default;
    Error startAndConnect();
    QString officeBinary() const;
    QString profileDir();
    void endProcess(int graceMs);
    void configure();

    QProcess* m_process = nullptr;
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::frame::XDesktop2> m_desktop;
    QString m_profile;
    QLockFile* m_profileLock = nullptr;
    QTemporaryDir* m_tempProfile = nullptr;
    QTemporaryDir* m_childTemp = nullptr; // the office's TMPDIR, removed when it ends
    QString m_pipe;
    int m_generation = 0;
    int m_launches = 0;
    bool m_endedAtStartup = false;
    QThread* m_manager = nullptr;
    // What the other threads read of the process, which they never touch.
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_lost{false};
};

} // namespace office::uno
