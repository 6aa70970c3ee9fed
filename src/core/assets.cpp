#include "core/assets.h"

#include <QCoreApplication>
#include <QDir>

QString assets_dir()
{
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return base + QStringLiteral("/assets");
}
