#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME and APPDATA at a fresh temporary folder for the lifetime of the
// object, so nothing a test does touches a real profile. The previous values
// come back on destruction.
class TempHome final
{
public:
    TempHome();
    ~TempHome();
    Q_DISABLE_COPY_MOVE(TempHome)

    QString path() const { return m_dir.path(); }
    // $HOME/.corvane (not created).
    QString store_dir() const;
    // $HOME/.corvane/<name>.
    QString store_file(const QString &name) const;
    // Writes bytes to $HOME/.corvane/<name>, creating the folder.
    void write_store_file(const QString &name, const QByteArray &bytes) const;
    QByteArray read_store_file(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_old_home;
    QByteArray m_old_appdata;
    bool m_had_home = false;
    bool m_had_appdata = false;
};

// Folder of the real captured answers, or empty when it is absent (tests
// that need it then QSKIP with a clear message).
QString fixtures_dir();
// Folder of the project's own small test files (tests/data).
QString test_data_dir();
QByteArray read_file(const QString &path);
