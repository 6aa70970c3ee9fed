#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// Tinted monochrome icons from assets/icons, by alias ("bell", "star", ...)
// or bare file stem. Rendered once per (stem, colour, size) and cached for
// the life of the process. GUI thread only.
QIcon icon(const QString &name, const QString &color = QStringLiteral("#8892A4"), int size = 15);
QIcon icon_with_badge(const QString &name, int count, const QString &color = QStringLiteral("#8892A4"),
                      int size = 15);
QSize icon_size(int px = 15);

// Folder the icon files are read from: assets_dir() + "/icons" unless
// set_icons_dir() chose another one (tests use a folder of their own; an
// empty text goes back to the installed folder). Already rendered icons stay
// cached whatever folder they came from.
QString icons_dir();
void set_icons_dir(const QString &dir);
