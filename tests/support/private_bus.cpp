/*
 * Starts a D-Bus daemon of the test's own, with a configuration and socket in its own folder,
 * apart from the user's session bus. start() writes the configuration, launches the daemon and
 * reads the address it prints; on failure it returns false with a reason. The destructor ends a
 * daemon that still runs, also one left by a failed start.
 */
#include "private_bus.h"

#include <QFile>
#include <QStandardPaths>

#if defined(__linux__)
#include <sys/prctl.h>

#include <csignal>
#endif

namespace {

// %1 becomes the folder in which the daemon creates its socket.
const char BUS_CONFIG[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

constexpr int START_MS = 5000;

} // namespace

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    m_daemon.waitForFinished(START_MS);
}

bool PrivateBus::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

bool PrivateBus::start(QString *why)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot write the bus's configuration");
        return false;
    }
    config.write(QString::fromLatin1(BUS_CONFIG).arg(m_dir.path()).toUtf8());
    config.close();
#if defined(__linux__)
    // The bus ends with the test, even when a hang gets the test killed.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // --nofork keeps the daemon as the direct child, so terminate() and the death signal reach it.
    // The address goes to descriptor 1, standard output, where it is read below.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(START_MS)) {
        *why = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    // The address may arrive in pieces, so this loops until a whole line is there; each piece gets
    // a new START_MS.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(START_MS)) {
            *why = QStringLiteral("dbus-daemon gave no address");
            return false;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    if (!m_address.startsWith(QLatin1String("unix:"))) {
        *why = QStringLiteral("dbus-daemon gave an unexpected address: ") + m_address;
        m_address.clear();
        return false;
    }
    return true;
}
