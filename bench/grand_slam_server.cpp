// corvane-grand-slam-server: serves a captured Grand Slam scoreboard on
// 127.0.0.1 as if one of its days were today, for the memory figure of
// bench/footprint.sh.
//
//   corvane-grand-slam-server FILE YYYY-MM-DD
//
// Every ISO date in FILE is moved by the days between YYYY-MM-DD and today,
// so the application's first fetch of today gets that day of the event. Both
// tours answer with the same document (the service sends the combined events
// to both), the live scoring service has no games, and every flag is a small
// PNG. Prints "listening on http://127.0.0.1:<port>" first.

#include <httplib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <csignal>
#include <iostream>
#include <string>

namespace {

QByteArray shifted(const QByteArray &document, qint64 days)
{
    static const QRegularExpression iso(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))"));
    const QString text = QString::fromUtf8(document);
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += date.isValid() ? date.addDays(days).toString(Qt::ISODate) : m.captured();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

std::string flag_png()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#3C6EB4")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: corvane-grand-slam-server FILE YYYY-MM-DD\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
    if (!file.open(QIODevice::ReadOnly) || !day.isValid()) {
        std::cerr << "corvane-grand-slam-server: cannot read " << argv[1] << " or bad day " << argv[2] << "\n";
        return 2;
    }
    const std::string board = shifted(file.readAll(), day.daysTo(QDate::currentDate())).toStdString();
    const std::string flag = flag_png();

    httplib::Server server;
    server.Get(R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)",
               [&board](const httplib::Request &, httplib::Response &res) {
                   res.set_content(board, "application/json");
               });
    server.Get("/web/games/", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"games":[]})", "application/json");
    });
    server.Get(R"(/i/teamlogos/countries/500/([a-z0-9]+)\.png)",
               [&flag](const httplib::Request &, httplib::Response &res) { res.set_content(flag, "image/png"); });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
    server.listen_after_bind();
    return 0;
}
