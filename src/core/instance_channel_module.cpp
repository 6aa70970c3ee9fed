// On Linux the channel is a module beside the program (or in the installed
// tree's library folder), loaded at its first use.
#include "core/instance_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef CORVANE_INSTALLED_MODULES
#define CORVANE_INSTALLED_MODULES "../lib/corvane"
#endif

std::unique_ptr<InstanceChannel> open_instance_channel(QString *error)
{
    if (!QCoreApplication::instance()) {
        *error = QStringLiteral("no application object");
        return nullptr;
    }
    // From the program's own folder (the build's layout) or the installed
    // one beside it, never from a search path; the library stays loaded
    // until the process ends.
    const QString program_dir = QCoreApplication::applicationDirPath();
    const QString file = QStringLiteral("/libcorvane_instance_channel.so");
    QString path = program_dir + file;
    if (!QFileInfo::exists(path))
        path = QDir::cleanPath(program_dir + QLatin1Char('/') + QStringLiteral(CORVANE_INSTALLED_MODULES) + file);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("no %1").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    QLibrary module(path);
    const auto make = reinterpret_cast<MakeInstanceChannel>(module.resolve(MAKE_INSTANCE_CHANNEL));
    if (!make) {
        *error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<InstanceChannel>(make());
}
