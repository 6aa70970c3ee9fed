/*
 * Swaps HOME and APPDATA for a temporary folder while a TempHome lives, and reads and writes test
 * files beneath it. File paths are built by store_dir and store_file, which both file methods go
 * through. The environment belongs to the whole process, so nested objects must end in reverse
 * order of creation, or a stale path stays behind.
 */
#include "temp_home.h"

#include <QDir>
#include <QFile>

TempHome::TempHome()
{
    // qgetenv gives an empty array for an unset and for an empty variable alike. The flags keep
    // the two apart, so the destructor can unset what was not set.
    m_had_home = qEnvironmentVariableIsSet("HOME");
    m_had_appdata = qEnvironmentVariableIsSet("APPDATA");
    m_old_home = qgetenv("HOME");
    m_old_appdata = qgetenv("APPDATA");
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("APPDATA", QFile::encodeName(m_dir.path() + QStringLiteral("/AppData")));
}

TempHome::~TempHome()
{
    if (m_had_home)
        qputenv("HOME", m_old_home);
    else
        qunsetenv("HOME");
    if (m_had_appdata)
        qputenv("APPDATA", m_old_appdata);
    else
        qunsetenv("APPDATA");
}

QString TempHome::store_dir() const
{
    return m_dir.path() + QStringLiteral("/.corvane");
}

QString TempHome::store_file(const QString &name) const
{
    return store_dir() + QLatin1Char('/') + name;
}

void TempHome::write_store_file(const QString &name, const QByteArray &bytes) const
{
    QDir().mkpath(store_dir());
    QFile file(store_file(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray TempHome::read_store_file(const QString &name) const
{
    return read_file(store_file(name));
}

QString fixtures_dir()
{
    const QString dir = QStringLiteral(CORVANE_FIXTURES_DIR);
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString test_data_dir()
{
    return QStringLiteral(CORVANE_TEST_DATA_DIR);
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
