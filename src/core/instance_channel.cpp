/*
 * Gets the channel from a factory function: on Linux one looked up at run time in a module,
 * elsewhere one linked into the program. The caller owns the result.
 */
#include "core/instance_channel.h"

#include <QCoreApplication>
#include <QLibrary>

#ifndef Q_OS_LINUX
extern "C" InstanceChannel *corvane_make_instance_channel();
#endif

std::unique_ptr<InstanceChannel> open_instance_channel(QString *error)
{
#ifdef Q_OS_LINUX
    if (!QCoreApplication::instance()) {
        *error = QStringLiteral("no application object");
        return nullptr;
    }
    // From the program's own folder only; the library stays loaded until
    // the process ends.
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/corvane_instance_channel"));
    const auto make = reinterpret_cast<MakeInstanceChannel>(module.resolve(MAKE_INSTANCE_CHANNEL));
    // resolve() loads the library itself, so null means either a failed load or a missing symbol;
    // errorString() tells which.
    if (!make) {
        *error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<InstanceChannel>(make());
#else
    Q_UNUSED(error);
    return std::unique_ptr<InstanceChannel>(corvane_make_instance_channel());
#endif
}
