/*
 * Swaps file descriptor 2 for a file and back again, so output that bypasses the stdio stream is
 * caught too; the small wrappers cover the differently named Windows and POSIX calls.
 */
#include "stderr_capture.h"

#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

int open_for_writing(const QString &path)
{
#ifdef Q_OS_WIN
    return ::_wopen(reinterpret_cast<const wchar_t *>(path.utf16()), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
#else
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#endif
}

int duplicate(int fd)
{
#ifdef Q_OS_WIN
    return ::_dup(fd);
#else
    return ::dup(fd);
#endif
}

void duplicate_onto(int fd, int onto)
{
#ifdef Q_OS_WIN
    ::_dup2(fd, onto);
#else
    ::dup2(fd, onto);
#endif
}

void close_descriptor(int fd)
{
#ifdef Q_OS_WIN
    ::_close(fd);
#else
    ::close(fd);
#endif
}

} // namespace

StderrCapture::StderrCapture()
    : m_path(m_dir.filePath(QStringLiteral("stderr.txt")))
{
    const int file = open_for_writing(m_path);
    // m_saved stays -1 on this path, so the destructor leaves descriptor 2 alone.
    if (file < 0)
        return;
    // Text buffered before the capture must go to the old target, or it would turn up in the file.
    std::fflush(stderr);
    m_saved = duplicate(2);
    duplicate_onto(file, 2);
    close_descriptor(file);
}

StderrCapture::~StderrCapture()
{
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    duplicate_onto(m_saved, 2);
    close_descriptor(m_saved);
}

QByteArray StderrCapture::text()
{
    std::fflush(stderr);
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
