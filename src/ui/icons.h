#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

// Tinted monochrome icons from assets/icons, by alias ("bell", "star", ...)
// or bare file stem. Rendered once per (stem, colour, size), at size x size
// pixels and at the screens' device pixel ratio, and cached for the life of
// the process. GUI thread only.
QIcon icon(const QString &name, const QString &color = QStringLiteral("#8892A4"), int size = 15);
// The icon of size px with a red count badge that overhangs its top right,
// on a larger square, badge_icon_size(size): shown at that size, the icon
// stands where it would stand alone and the count can be read.
QIcon icon_with_badge(const QString &name, int count, const QString &color = QStringLiteral("#8892A4"),
                      int size = 15);
QSize icon_size(int px = 15);
QSize badge_icon_size(int px = 15);

// The highest device pixel ratio of the screens (1 without a GUI).
qreal screen_pixel_ratio();
// An icon of pixmaps that render() paints for a device pixel ratio: one for
// 1 and, on a high-density screen, one for the screens' ratio, so that
// nothing is scaled up and blurred.
QIcon icon_for_screens(const std::function<QPixmap(qreal ratio)> &render);

// Folder the icon files are read from: assets_dir() + "/icons" unless
// set_icons_dir() chose another one (tests use a folder of their own; an
// empty text goes back to the installed folder). Already rendered icons stay
// cached whatever folder they came from.
QString icons_dir();
void set_icons_dir(const QString &dir);
