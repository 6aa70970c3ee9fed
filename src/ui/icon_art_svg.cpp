// Icon art from SVG documents, drawn by Qt Svg.
#include "ui/icon_art.h"

#include <QFile>
#include <QPainter>
#include <QStringDecoder>
#include <QSvgRenderer>

struct IconArt::Data
{
    // The document's text after tinting, as UTF-8.
    QByteArray svg;
};

QString IconArt::file_name(const QString &stem)
{
    return stem + QStringLiteral(".svg");
}

std::optional<IconArt> IconArt::load(const QString &folder, const QString &stem, const QString &color)
{
    QFile file(folder + QLatin1Char('/') + file_name(stem));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so without this check a truncated document
    // would pass as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    text.replace(QStringLiteral("currentColor"), color, Qt::CaseSensitive);
    return IconArt(std::make_shared<const Data>(Data{text.toUtf8()}));
}

void IconArt::paint(QPainter &painter, const QRectF &target) const
{
    // The document is parsed again on every paint; icons.cpp keeps the finished pixmaps, so a
    // cached icon does not come back here.
    QSvgRenderer renderer(m_data->svg);
    renderer.render(&painter, target);
}
