// corvane-app-icon: writes the application's tennis ball, the same drawing
// as the window icon, as a PNG file of the given side. The build uses it for
// the icon that the desktop's menus show.
//
//   corvane-app-icon SIDE FILE

#include "ui/tray.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Painting needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int side = args.size() == 3 ? args.at(1).toInt(&ok) : 0;
    if (!ok || side < 16 || side > 1024) {
        std::fprintf(stderr, "usage: corvane-app-icon SIDE FILE (SIDE from 16 to 1024)\n");
        return 2;
    }
    if (!app_icon_image(side).save(args.at(2), "PNG")) {
        std::fprintf(stderr, "corvane-app-icon: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
