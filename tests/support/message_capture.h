#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the messages that Qt's message handler receives (qWarning and
// the like, from any thread) while the object lives, instead of writing
// them to standard error. One capture at a time.
class MessageCapture final
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // The warnings so far, in order.
    QStringList warnings() const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_warnings;
};
