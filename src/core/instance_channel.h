#pragma once

#include <QString>

#include <functional>
#include <memory>

// The local socket through which a later start reaches the running
// instance (see SingleInstance). It needs Qt Network, whose libraries take
// a few milliseconds to load: on Linux the channel is a module beside the
// program, loaded when first used, once the window is up.
class InstanceChannel
{
public:
    virtual ~InstanceChannel() = default;

    // Listens on the socket of that name, open to this user only, for a
    // later start's request; each one that arrives calls on_show. A
    // request not finished within request_timeout_ms of its connection is
    // dropped. False when the socket could not be made.
    virtual bool listen(const QString &name, int request_timeout_ms, std::function<void()> on_show) = 0;

    // Asks whoever listens on the socket of that name, when it runs as this
    // user, to show its window; true when it confirmed within timeout_ms.
    // Tries again while nothing listens yet, until the time-out.
    virtual bool ask_to_show(const QString &name, int timeout_ms) = 0;
};

// A new channel, or null (and why in *error) when the module cannot be
// loaded. Needs the application object on Linux: the module lies in the
// program's folder.
std::unique_ptr<InstanceChannel> open_instance_channel(QString *error);

// The factory that the module exports under that name.
using MakeInstanceChannel = InstanceChannel *(*)();
inline constexpr const char *MAKE_INSTANCE_CHANNEL = "corvane_make_instance_channel";
