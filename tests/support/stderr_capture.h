#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Sends what the process writes to its standard error (file descriptor 2,
// from any thread) to a temporary file while the object lives, for tests of
// the program's one-line messages. One capture at a time.
class StderrCapture final
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written so far.
    QByteArray text();

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_saved = -1;
};
