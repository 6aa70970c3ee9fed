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
