#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A plain-coloured PNG, as a flag server would send it (tests and benchmarks
// that link Qt Gui).
inline QByteArray png_bytes(int w = 24, int h = 16, Qt::GlobalColor color = Qt::darkGreen)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
