/*
 * Replaces Qt's message handler while an object lives, keeps warnings in a list under a mutex and
 * passes other messages to the previous handler.
 */
#include "message_capture.h"

namespace {

// Leads the static handle() to the object, so it is set before the handler is installed and
// cleared after its removal.
MessageCapture *g_capture = nullptr;

} // namespace

MessageCapture::MessageCapture()
{
    g_capture = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

QStringList MessageCapture::warnings() const
{
    std::lock_guard lock(m_mutex);
    return m_warnings;
}

void MessageCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_warnings.clear();
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg) {
        // Everything else goes where it went before.
        if (g_capture && g_capture->m_previous)
            g_capture->m_previous(type, context, message);
        return;
    }
    std::lock_guard lock(g_capture->m_mutex);
    g_capture->m_warnings.append(message);
}
