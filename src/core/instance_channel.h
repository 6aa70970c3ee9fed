#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The local socket through which a later start reaches the running
// instance (see SingleInstance): one request line, one answer line. It needs
// Qt Network, whose libraries take a few milliseconds to load: on Linux the
// channel is a module beside the program, loaded when first used, once the
// window is up.
class InstanceChannel
{
public:
    virtual ~InstanceChannel() = default;

    struct Listener {
        QString name;
        // A request not finished this long after its connection is dropped.
        int request_timeout_ms = 2000;
        // How often the socket is looked at while it listens, and how often
        // listening is tried again while it does not.
        int check_ms = 2000;
        // The answer line to one request line (both without their line
        // break); an empty one hangs up without answer.
        std::function<QByteArray(const QByteArray &request)> answer;
        // The socket stopped listening or could not listen (listening false,
        // with why), or listens again after that (listening true). Told once
        // for each change, the failure of the first try included.
        std::function<void(bool listening, const QString &why)> state_changed;
    };

    // Listens on the socket of that name, open to this user only. A socket
    // that stops listening (Qt's local server closes itself when it cannot
    // take a connection, as when the process has run out of file
    // descriptors), or that could not listen, is tried again every check_ms
    // until it listens. False when the first try failed.
    virtual bool listen(Listener listener) = 0;

    // Sends one request line to whoever listens on the socket of that name,
    // when it runs as this user, and gives its answer line; nothing when
    // none came within timeout_ms. Tries again while nothing listens yet,
    // until the time-out.
    virtual std::optional<QByteArray> ask(const QString &name, const QByteArray &request, int timeout_ms) = 0;

    // Whether a process of this user takes a connection on the socket of
    // that name within timeout_ms. One try, no request.
    virtual bool answers(const QString &name, int timeout_ms) = 0;
};

// A new channel, or null (and why in *error) when the module cannot be
// loaded. Needs the application object on Linux: the module lies in the
// program's folder.
std::unique_ptr<InstanceChannel> open_instance_channel(QString *error);

// The factory that the module exports under that name.
using MakeInstanceChannel = InstanceChannel *(*)();
inline constexpr const char *MAKE_INSTANCE_CHANNEL = "corvane_make_instance_channel";
