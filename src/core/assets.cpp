/*
 * Looks at the disk on each call and keeps no result, so the answer follows the folders as they
 * are then.
 */
#include "core/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef CORVANE_INSTALLED_ASSETS
#define CORVANE_INSTALLED_ASSETS "../share/corvane"
#endif

QString assets_dir()
{
    if (!QCoreApplication::instance())
        return QDir::currentPath() + QStringLiteral("/assets");
    const QString program_dir = QCoreApplication::applicationDirPath();
    const QString beside = program_dir + QStringLiteral("/assets");
    if (QFileInfo(beside).isDir())
        return beside;
    // cleanPath folds the ".." away: a program in /usr/bin gives /usr/share/corvane.
    const QString installed =
        QDir::cleanPath(program_dir + QLatin1Char('/') + QStringLiteral(CORVANE_INSTALLED_ASSETS));
    return QFileInfo(installed).isDir() ? installed : beside;
}
