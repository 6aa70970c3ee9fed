#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Points CORVANE_HOME, HOME and APPDATA at a fresh temporary folder for the
// lifetime of the object, so nothing a test does touches a real profile (on
// Windows only CORVANE_HOME moves it). The previous values come back on
// destruction.
class TempHome final
{
public:
    TempHome() = default;
    Q_DISABLE_COPY_MOVE(TempHome)

    QString path() const { return m_dir.path(); }
    // Points a child process's CORVANE_HOME, HOME and APPDATA here as well.
    void set_in(QProcessEnvironment &env) const;
    // <path>/.corvane (not created).
    QString store_dir() const;
    // <path>/.corvane/<name>.
    QString store_file(const QString &name) const;
    // Writes bytes to <path>/.corvane/<name>, creating the folder.
    void write_store_file(const QString &name, const QByteArray &bytes) const;
    QByteArray read_store_file(const QString &name) const;

private:
    // One variable set for the object's life, put back as it was after.
    class Override final
    {
    public:
        Override(const char *name, const QString &value);
        ~Override();
        Q_DISABLE_COPY_MOVE(Override)

    private:
        const char *m_name;
        QByteArray m_old;
        bool m_had;
    };

    QTemporaryDir m_dir;
    Override m_corvane_home{"CORVANE_HOME", m_dir.path()};
    Override m_home{"HOME", m_dir.path()};
    Override m_appdata{"APPDATA", m_dir.path() + QStringLiteral("/AppData")};
};

// Folder of the real captured answers, or empty when it is absent (tests
// that need it then QSKIP with a clear message).
QString fixtures_dir();
// Folder of the project's own small test files (tests/data).
QString test_data_dir();
QByteArray read_file(const QString &path);
