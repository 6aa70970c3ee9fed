// Names, tournaments, rounds and courts come from the scoreboard, the live
// service and the store files. Whatever markup they hold, every widget shows
// them as the literal text and never opens a file they name: one row names a
// FIFO, which blocks whoever opens it for reading, so a widget that tried
// would hang this test.

#include "core/cache.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/watchlist.h"
#include "temp_home.h"
#include "ui/court_bar.h"
#include "ui/live_ticker.h"
#include "ui/match_card.h"
#include "ui/notification_banner.h"
#include "ui/notification_history_panel.h"
#include "ui/tournament_bar.h"
#include "ui/watchlist_panel.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

#include <memory>

namespace {

// The colour of the image file that one row names; it must never show.
const QColor IMAGE_COLOUR(255, 0, 255);

// What a label shows: its text as it is when it is plain, else what the
// rich text renders to.
QString shown(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// What a button shows: an '&' marks the next character as the shortcut and
// is not drawn; "&&" draws one '&'.
QString shown(const QAbstractButton *button)
{
    const QString text = button->text();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size())
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

QStringList shown_labels(const QWidget &root, const QString &object_name)
{
    QStringList out;
    for (const QLabel *label : root.findChildren<QLabel *>(object_name)) {
        // Lines a rebuild took away wait hidden for their deletion.
        if (label->isVisibleTo(&root))
            out << shown(label);
    }
    return out;
}

bool shows_colour(const QImage &image, const QColor &colour)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Shows, lays out and paints the widget as the user would see it; true when
// no pixel of the image file shows in it.
bool looks_clean(QWidget &widget, int width = 500)
{
    widget.resize(width, std::max(widget.sizeHint().height(), 40));
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QCoreApplication::processEvents();
    return !shows_colour(widget.grab().toImage(), IMAGE_COLOUR);
}

Player player(const QString &name, const QString &short_name)
{
    return Player{name, short_name, QString(), std::nullopt};
}

// A live singles match whose every outside text is the given one.
Match hostile_match(const QString &text)
{
    Match m;
    m.id = 1;
    m.tournament.name = text;
    m.round_name = text;
    m.court = text;
    m.status = MatchStatus::LIVE;
    m.live_period = text;
    m.home_player = player(text, text);
    m.away_player = player(QStringLiteral("Jannik Sinner"), QStringLiteral("J. Sinner"));
    m.sets = {SetScore{6, 4, std::nullopt, std::nullopt}};
    m.current_set_home = 2;
    m.current_set_away = 1;
    m.current_game_home = 15;
    m.current_game_away = 40;
    m.current_server = QStringLiteral("home");
    return m;
}

} // namespace

class TestPlainText final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Every row starts from an empty profile.
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    void match_card_data() { hostile_texts(); }
    void match_card();
    void live_ticker_data() { hostile_texts(); }
    void live_ticker();
    void banner_data() { hostile_texts(); }
    void banner();
    void history_panel_data() { hostile_texts(); }
    void history_panel();
    void watchlist_panel_data() { hostile_texts(); }
    void watchlist_panel();
    void chip_bars_data() { hostile_texts(); }
    void chip_bars();

private:
    void hostile_texts();

    QTemporaryDir m_dir;
    std::unique_ptr<TempHome> m_home;
};

void TestPlainText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(IMAGE_COLOUR);
    QVERIFY(image.save(m_dir.filePath(QStringLiteral("image.png"))));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
}

void TestPlainText::hostile_texts()
{
    QTest::addColumn<QString>("text");
    const auto image = [](const QString &path) { return QStringLiteral("<img src=\"%1\">").arg(path); };
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("image file") << image(m_dir.filePath(QStringLiteral("image.png")));
    QTest::newRow("endless file") << image(QStringLiteral("/dev/zero"));
    QTest::newRow("fifo") << image(m_dir.filePath(QStringLiteral("pipe")));
    QTest::newRow("entity") << QStringLiteral("&amp;");
    QTest::newRow("lone less-than") << QStringLiteral("<");
    QTest::newRow("ampersand") << QStringLiteral("Roger & Rafa");
}

void TestPlainText::match_card()
{
    QFETCH(QString, text);
    FlagCache flags;
    WatchlistStore watchlist;

    Match live = hostile_match(text);
    live.away_partner = player(QStringLiteral("Simone Bolelli"), text);
    MatchCard card(live, flags, &watchlist);
    QVERIFY(looks_clean(card));
    QCOMPARE(shown_labels(card, QStringLiteral("CardHeader")), QStringList{text + QStringLiteral("  ·  ") + text});
    QCOMPARE(shown_labels(card, QStringLiteral("LiveBadge")), QStringList{text});
    QCOMPARE(shown_labels(card, QStringLiteral("PlayerName")),
             (QStringList{text, QStringLiteral("J. Sinner / ") + text}));

    // Without round and court the header is the tournament's name.
    Match scheduled = hostile_match(text);
    scheduled.status = MatchStatus::SCHEDULED;
    scheduled.round_name.clear();
    scheduled.court.reset();
    MatchCard plain_card(scheduled, flags, nullptr);
    QVERIFY(looks_clean(plain_card));
    QCOMPARE(shown_labels(plain_card, QStringLiteral("CardHeader")), QStringList{text});
}

void TestPlainText::live_ticker()
{
    QFETCH(QString, text);
    LiveTicker ticker;
    ticker.set_matches({hostile_match(text)});
    QVERIFY(looks_clean(ticker));
    QCOMPARE(shown_labels(ticker, QStringLiteral("TickerTournament")), QStringList{text});
    QCOMPARE(shown_labels(ticker, QStringLiteral("TickerName")), (QStringList{text, QStringLiteral("J. Sinner")}));
}

void TestPlainText::banner()
{
    QFETCH(QString, text);
    NotificationEvent event;
    event.event_type = QStringLiteral("started");
    event.player_name = text;
    event.match = hostile_match(text);
    event.detail = text;
    const QString message = compose_message(event);
    QVERIFY(message.contains(text));

    NotificationBanner banner;
    banner.set_timings(0, 60000);
    banner.enqueue(event);
    QVERIFY(looks_clean(banner));
    QCOMPARE(shown_labels(banner, QStringLiteral("BannerText")), QStringList{message});
}

void TestPlainText::history_panel()
{
    QFETCH(QString, text);
    // Through the store file, as a later run reads it back.
    {
        NotificationHistory writer;
        NotificationEvent event;
        event.event_type = text;
        event.player_name = text;
        event.detail = text;
        writer.push(event);
    }
    NotificationHistory history;
    NotificationHistoryPanel panel(history);
    QVERIFY(looks_clean(panel, 420));
    QCOMPARE(shown_labels(panel, QStringLiteral("HistoryTitle")), QStringList{text + QStringLiteral(" \u2014 ") + text});
    QCOMPARE(shown_labels(panel, QStringLiteral("HistoryDetail")), QStringList{text});
}

void TestPlainText::watchlist_panel()
{
    QFETCH(QString, text);
    const QString favourite = QStringLiteral("Fav ") + text;
    WatchlistStore watchlist;
    watchlist.add(favourite);
    PlayerCache players(m_home->path() + QStringLiteral("/no_seed.json"));
    FlagCache flags;
    WatchlistPanel panel(watchlist, players, flags);
    Match match = hostile_match(text);
    match.away_player = player(favourite, favourite);
    panel.update_players({match});
    panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"))->setText(text);
    QVERIFY(looks_clean(panel, 420));
    QCOMPARE(shown_labels(panel, QStringLiteral("WatchlistPlayerName")), (QStringList{favourite, text}));
    QCOMPARE(shown_labels(panel, QStringLiteral("WatchlistSection")),
             (QStringList{QStringLiteral("MEUS FAVORITOS"),
                          QStringLiteral("RESULTADOS PARA \"") + text.toUpper() + QLatin1Char('"')}));
}

void TestPlainText::chip_bars()
{
    QFETCH(QString, text);
    TournamentBar tournaments;
    tournaments.update_tournaments({text, QStringLiteral("Wimbledon")});
    CourtBar courts;
    courts.update_courts({text, QStringLiteral("Centre Court")});
    QVERIFY(looks_clean(tournaments));
    QVERIFY(looks_clean(courts));

    const auto chip_texts = [](const QWidget &bar, const QString &object_name) {
        QStringList out;
        for (const QAbstractButton *chip : bar.findChildren<QAbstractButton *>(object_name)) {
            // A letter after an '&' would also become the chip's shortcut.
            if (!chip->shortcut().isEmpty())
                out << QStringLiteral("shortcut ") + chip->shortcut().toString();
            out << shown(chip);
        }
        return out;
    };
    QCOMPARE(chip_texts(tournaments, QStringLiteral("TournamentChip")),
             (QStringList{QStringLiteral("Todos"), TournamentBar::_short_name(text), QStringLiteral("Wimbledon")}));
    QCOMPARE(chip_texts(courts, QStringLiteral("CourtChip")),
             (QStringList{QStringLiteral("Todas"), CourtBar::_short_name(text), QStringLiteral("Centre")}));
}

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
