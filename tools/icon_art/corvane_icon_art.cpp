// corvane-icon-art: renders SVG drawings, on the build machine, into the
// forms that the Windows program reads.
//
//   corvane-icon-art masks OUT_DIR SVG...   one mask sheet OUT_DIR/<stem>.png
//                                           per icon (ui/icon_masks.h)
//   corvane-icon-art ico OUT.ico SVG        the drawing as a Windows icon of
//                                           16 to 256 pixels
#include "ui/icon_masks.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// Returns the exit code 1, so a caller can report and leave in one statement; wrong usage exits
// with 2 instead.
int fail(const QString &message)
{
    std::fprintf(stderr, "corvane-icon-art: %s\n", qPrintable(message));
    return 1;
}

// Draws from the vector data at exactly this size, filling the whole square. Pixels the drawing
// leaves untouched keep alpha 0, which the masks rely on.
QImage render(QSvgRenderer &renderer, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return image;
}

// Stops at the first drawing that fails; sheets written before it stay on disk. Two inputs with
// the same stem share one output name, so the later one replaces the earlier.
int write_masks(const QString &out_dir, const QStringList &svgs)
{
    if (!QDir().mkpath(out_dir))
        return fail(QStringLiteral("cannot create %1").arg(out_dir));
    for (const QString &svg : svgs) {
        QFile file(svg);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(svg));
        // Any one opaque colour: only the coverage is kept.
        QByteArray text = file.readAll();
        text.replace("currentColor", "#000000");
        QSvgRenderer renderer(text);
        if (!renderer.isValid())
            return fail(QStringLiteral("%1 is no SVG document").arg(svg));

        // One byte per pixel, holding coverage from 0 to 255. The fill matters because a new
        // QImage has undefined contents and the sizes don't cover the whole sheet.
        QImage sheet(icon_masks::SHEET_WIDTH, icon_masks::SHEET_HEIGHT, QImage::Format_Grayscale8);
        sheet.fill(0);
        // Each size gets its own rendering, placed at the column icon_masks gives for it and
        // starting at row 0.
        for (int side = icon_masks::SMALLEST_PX; side <= icon_masks::LARGEST_PX; ++side) {
            const QImage drawn = render(renderer, side);
            const int left = icon_masks::left_of(side);
            for (int y = 0; y < side; ++y) {
                const auto *in = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
                // Fetched anew for each row, since QImage may pad rows and they can't be treated
                // as one continuous run.
                uchar *out = sheet.scanLine(y) + left;
                for (int x = 0; x < side; ++x)
                    out[x] = uchar(qAlpha(in[x]));
            }
        }
        // Only the last suffix is dropped: "bell.off.svg" becomes "bell.off.png".
        const QString out = out_dir + QLatin1Char('/') + QFileInfo(svg).completeBaseName() + QStringLiteral(".png");
        if (!sheet.save(out, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(out));
    }
    return 0;
}

// An .ico file whose images are PNG files, as Windows reads them since Vista.
int write_ico(const QString &out, const QString &svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return fail(QStringLiteral("%1 is no SVG document").arg(svg));
    const QList<int> sides = {16, 20, 24, 32, 40, 48, 64, 256};
    QList<QByteArray> pngs;
    for (const int side : sides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        render(renderer, side).save(&buffer, "PNG");
        pngs.append(png);
    }

    QByteArray ico;
    // Writes the low byte first whatever the host's byte order, as the format wants: 0x0120 goes
    // out as 0x20, 0x01.
    const auto put16 = [&ico](quint16 v) { ico.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)); put16(quint16(v >> 16)); };
    put16(0); // reserved
    put16(1); // an icon
    put16(quint16(sides.size()));
    // Image data starts after the 6-byte header and a 16-byte entry per image, so 8 sizes give 6 +
    // 16 * 8 = 134. If the first PNG takes 300 bytes, the second entry points to 434.
    quint32 offset = 6 + 16 * quint32(sides.size());
    for (qsizetype i = 0; i < sides.size(); ++i) {
        const int side = sides.at(i);
        ico.append(char(side >= 256 ? 0 : side)).append(char(side >= 256 ? 0 : side)); // 0 means 256
        ico.append(char(0)).append(char(0)); // no palette, reserved
        put16(1);  // colour planes
        put16(32); // bits per pixel
        put32(quint32(pngs.at(i).size()));
        put32(offset);
        offset += quint32(pngs.at(i).size());
    }
    // Must keep the order of the entries above, because their offsets were summed in that order.
    for (const QByteArray &png : pngs)
        ico.append(png);

    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ico) != ico.size())
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The count includes the program name, so 4 means at least one SVG here.
    if (args.size() >= 4 && args.at(1) == QLatin1String("masks"))
        return write_masks(args.at(2), args.mid(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("ico"))
        return write_ico(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: corvane-icon-art masks OUT_DIR SVG... | corvane-icon-art ico OUT.ico SVG\n");
    return 2;
}
