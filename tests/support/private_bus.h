#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A message bus of the test's own (dbus-daemon), for tests of what goes
// through the session bus. Nothing is started on demand on it, so a name
// that nobody owns stays without owner. The bus ends with the object, or
// with the test's process should that be killed.
class PrivateBus final
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Whether dbus-daemon is installed (package dbus).
    static bool installed();
    // Starts the bus; false with the reason in *why when it did not start.
    bool start(QString *why);
    // The bus's address ("unix:path=..."), empty before start.
    const QString &address() const { return m_address; }
    // A folder of the bus's own, for files a test needs beside it.
    QString file_path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
