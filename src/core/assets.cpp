#include "core/assets.h"

#include <QCoreApplication>

QString assets_dir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
}
