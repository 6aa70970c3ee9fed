#include "core/assets.h"

#include <QCoreApplication>

QString assets_dir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
#include <QDir>

QString assets_dir()
{
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return base + QStringLiteral("/assets");
}
