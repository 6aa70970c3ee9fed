#include "ui/tray.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int CANVAS = 32;
const QRectF BALL(2, 2, 28, 28);
const QRectF BADGE(18, 0, 14, 14);
// Angles in sixteenths of a degree, counter-clockwise from three o'clock.
constexpr int SEAM_SPAN = 1920;
constexpr int UPPER_SEAM_START = 480;
constexpr int LOWER_SEAM_START = 3360;

void paint_ball(QPainter &painter)
{
    painter.setPen(QPen(QColor(QStringLiteral("#8FA728")), 1.5));
    painter.setBrush(QColor(QStringLiteral("#CCE03A")));
    painter.drawEllipse(BALL);

    QPen seam(QColor(QStringLiteral("#F7FBE4")), 2.0);
    seam.setCapStyle(Qt::RoundCap);
    painter.setPen(seam);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(BALL, UPPER_SEAM_START, SEAM_SPAN);
    painter.drawArc(BALL, LOWER_SEAM_START, SEAM_SPAN);
}

void paint_badge(QPainter &painter, int live_count)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#E94560")));
    painter.drawEllipse(BADGE);

    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(7);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.drawText(BADGE, Qt::AlignCenter, QString::number(std::min(live_count, 9)));
}

} // namespace

QImage tray_image(int live_count)
{
    QImage image(CANVAS, CANVAS, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_ball(painter);
    if (live_count > 0)
        paint_badge(painter, live_count);
    painter.end();
    return image;
}

QIcon app_icon()
{
    return tray_icon(0);
}

QIcon tray_icon(int live_count)
{
    return QIcon(QPixmap::fromImage(tray_image(live_count)));
}
