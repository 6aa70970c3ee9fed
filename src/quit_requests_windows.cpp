/*
 * Turns a WM_CLOSE that has no window handle into a normal quit, and lets every other native
 * message go on to Qt unhandled.
 */
#include "quit_requests.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// WM_CLOSE to the thread itself (no window): the request to end.
class CloseRequestFilter final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_CLOSE || msg->hwnd != nullptr)
            return false;
        QCoreApplication::quit();
        return true;
    }
};

} // namespace

void quit_on_termination_requests(QApplication &app)
{
    // Static, as the application keeps only a pointer to the filter, which must outlive this call.
    static CloseRequestFilter filter;
    app.installNativeEventFilter(&filter);
}
