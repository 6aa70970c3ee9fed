/*
 * Swaps environment variables for an object's lifetime and reads and writes files in the scratch
 * profile below the temporary folder.
 */
#include "temp_home.h"

#include <QDir>
#include <QFile>

// The old state is read in the initialisers, before the body overwrites it. m_had is kept apart
// because qgetenv gives an empty array both for an unset variable and for an empty one. Only the
// pointer to the name is stored, so the string must outlive the object, as a literal does.
TempHome::Override::Override(const char *name, const QString &value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, QFile::encodeName(value));
}

TempHome::Override::~Override()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

void TempHome::set_in(QProcessEnvironment &env) const
{
    env.insert(QStringLiteral("CORVANE_HOME"), path());
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("APPDATA"), path() + QStringLiteral("/AppData"));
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
    // A file that can't be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
