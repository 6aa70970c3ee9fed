// Elsewhere the channel is part of the program.
#include "core/instance_channel.h"

extern "C" InstanceChannel *corvane_make_instance_channel();

std::unique_ptr<InstanceChannel> open_instance_channel(QString *)
{
    return std::unique_ptr<InstanceChannel>(corvane_make_instance_channel());
}
