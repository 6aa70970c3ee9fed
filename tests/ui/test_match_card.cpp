/*
 * Builds match cards from hand-made Match records, shows each in a real window and checks what its
 * child widgets say, how they are marked and where they stand. A test takes a finished or live
 * record, changes the few fields it is about and hands it to a view that sorts the card's labels,
 * stars and ball into an upper and a lower row by position. The tests then compare texts, dynamic
 * properties, sizes and coordinates. Every run gets a new temporary home and a new flag cache; the
 * cards hold on to objects passed in by the test, so those are declared before the views.
 */
#include "ui/match_card.h"

#include "core/cache.h"
#include "core/watchlist.h"
#include "ui/flag_label.h"
#include "ui/styles.h"
#include "temp_home.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The four values go into Player by position, so their order here has to follow the order Player
// takes them in. Country and seed may be left out: the record then has an empty country code and
// no seed.
Player player(const QString &name, const QString &short_name, const QString &country = {},
              std::optional<int> seed = {})
{
    return Player{name, short_name, country, seed};
}

// The tie-break points stay absent unless given. set_score(7, 6, 7, 5) is a set won 7-6 with a
// tie-break of 7-5, while set_score(6, 4) carries no tie-break at all.
SetScore set_score(int home, int away, std::optional<int> home_tb = {}, std::optional<int> away_tb = {})
{
    SetScore s;
    s.home = home;
    s.away = away;
    s.home_tiebreak = home_tb;
    s.away_tiebreak = away_tb;
    return s;
}

// A finished singles match that the rows below vary.
Match base_match()
{
    Match m;
    m.id = 1;
    m.tournament.name = QStringLiteral("Wimbledon");
    m.round_name = QStringLiteral("Round 2");
    m.court = QStringLiteral("Court 15");
    m.status = MatchStatus::FINISHED;
    // No country codes: the flag slots stay blank and nothing is downloaded.
    m.home_player = player(QStringLiteral("Joao Fonseca"), QStringLiteral("J. Fonseca"), {}, 24);
    m.away_player = player(QStringLiteral("Jannik Sinner"), QStringLiteral("J. Sinner"));
    // Home takes the first and third sets and away the second, so each side has sets won and lost
    // in one record. The winner code below agrees with that, and the expected strings in
    // names_and_sets_data are worked out from these numbers.
    m.sets = {set_score(6, 4), set_score(3, 6), set_score(7, 6, 7, 5)};
    m.winner_code = QStringLiteral("home");
    return m;
}

// Starts from the finished record, so what belongs to a result must be taken back: the winner is
// cleared and the sets are cut to the one completed. The second set then stands at 3-2 and its
// game at 30-15, with away serving. Rows that need an unknown value reset that field afterwards.
Match live_match()
{
    Match m = base_match();
    m.status = MatchStatus::LIVE;
    m.winner_code.reset();
    m.sets = {set_score(6, 4)};
    m.current_set_home = 3;
    m.current_set_away = 2;
    m.current_game_home = 30;
    m.current_game_away = 15;
    m.current_server = QStringLiteral("away");
    m.live_period = QStringLiteral("2º set");
    return m;
}

// The widgets of one row, told apart by their vertical position.
struct Row {
    QLabel *name = nullptr;
    // A pointer in this struct stays null when the card has no such widget in the row. The tests
    // read null as "not shown", so it must not be replaced by a dummy widget.
    QLabel *seed = nullptr;
    QPushButton *star = nullptr;
    QList<QLabel *> sets;
    QLabel *current_set = nullptr;
    QLabel *game_points = nullptr;
    bool ball = false;
    // Filled from the layout around a set label or, without one, around the current-set box. It
    // stays 0 for a row that has neither.
    int score_box_width = 0;
};

// Takes the middle rather than the top, because widgets of different heights in one row share a
// middle line more nearly than a top edge. A widget 20 high whose top is at 30 in the card gives
// 40. The result means something only once the card has been laid out.
int centre_y(const QWidget *card, const QWidget *w)
{
    return w->mapTo(card, QPoint(0, w->height() / 2)).y();
}

// Width of the box that holds a row's scores: the layout around them.
int box_width(const QWidget *card, const QWidget *score)
{
    // The search goes through nested layouts, but indexOf looks at a layout's direct items, so the
    // match is the innermost layout holding the label and not the row around it. If no layout
    // holds it, the -1 below cannot equal an expected width.
    for (const QLayout *layout : card->findChildren<QLayout *>()) {
        if (layout->indexOf(score) >= 0)
            return layout->geometry().width();
    }
    return -1;
}

// Keeps three states apart: "-" for a property that was never set, and "true" or "false" for one
// that was. Name labels are expected to leave a mark unset ("true|-"), while set labels carry both
// marks ("true/false"), so folding unset into false would hide a difference.
QString prop(const QWidget *w, const char *name)
{
    const QVariant v = w->property(name);
    return v.isValid() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                       : QStringLiteral("-");
}

// Owns one shown card and an index of its widgets by row. The constructor does the lookup once, so
// the pointers describe the card as it was built; texts and properties read through them later are
// current.
class CardView
{
public:
    CardView(const Match &m, FlagCache &flags, WatchlistStore *watchlist = nullptr,
             const QString &color = {})
        : card(m, flags, watchlist, color)
    {
        // The card gets a fixed width and the height it asks for, and is shown before anything is
        // looked up. The sorting below goes by coordinates, which are settled only after the
        // layout has run for a visible window.
        card.resize(500, card.sizeHint().height());
        card.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&card), "card not shown");
        // Doubles partners share one label, so two names are expected there too, one for each
        // side.
        const QList<QLabel *> names = card.findChildren<QLabel *>(QStringLiteral("PlayerName"));
        Q_ASSERT(names.size() == 2);
        rows[0].name = names[0];
        rows[1].name = names[1];
        // The order in which children are found says nothing sure about where they stand, so the
        // upper name is put first. This must happen before the loops below, because row_of
        // measures against both names.
        if (centre_y(&card, names[0]) > centre_y(&card, names[1]))
            std::swap(rows[0].name, rows[1].name);
        for (QLabel *l : card.findChildren<QLabel *>(QStringLiteral("SeedLabel")))
            row_of(l).seed = l;
        for (QPushButton *b : card.findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")))
            row_of(b).star = b;
        for (QLabel *l : card.findChildren<QLabel *>(QStringLiteral("SetScore")))
            row_of(l).sets << l;
        for (QLabel *l : card.findChildren<QLabel *>(QStringLiteral("CurrentSetBox")))
            row_of(l).current_set = l;
        for (QLabel *l : card.findChildren<QLabel *>(QStringLiteral("GamePointBox")))
            row_of(l).game_points = l;
        for (auto *ball : card.findChildren<match_card::BouncingBall *>())
            row_of(ball).ball = true;
        for (Row &r : rows) {
            // Sorted by left edge, so the first entry is the leftmost set whatever order the
            // labels were found in. The expected strings list the sets from left to right and rely
            // on this.
            std::sort(r.sets.begin(), r.sets.end(),
                      [this](QLabel *a, QLabel *b) { return a->mapTo(&card, QPoint()).x() < b->mapTo(&card, QPoint()).x(); });
            // Each score label sits in the box being measured, so one is enough. A completed set
            // is preferred, and the current-set box stands in when no set is finished.
            if (!r.sets.isEmpty())
                r.score_box_width = box_width(&card, r.sets.first());
            else if (r.current_set)
                r.score_box_width = box_width(&card, r.current_set);
        }
    }

    // Assigns a widget to the row whose name is nearer in height. With names centred at 40 and 70,
    // a star centred at 42 is 2 away from the first and 28 from the second, so it goes to rows[0].
    // An exact tie goes to the upper row.
    Row &row_of(const QWidget *w)
    {
        const int y = centre_y(&card, w);
        return std::abs(y - centre_y(&card, rows[0].name)) <= std::abs(y - centre_y(&card, rows[1].name))
                   ? rows[0]
                   : rows[1];
    }

    QString header() const
    {
        return card.findChild<QLabel *>(QStringLiteral("CardHeader"))->text();
    }

    // "<object name>:<text>" of the badge's label, or "" when it has none.
    QString badge() const
    {
        // The names are tried in this order and the first label found is reported. The object name
        // is part of the result, so a test fails when the text is right but the badge is of the
        // wrong kind.
        for (const char *name : {"LiveBadge", "FinishedBadge", "ScheduledBadge"}) {
            if (auto *l = card.findChild<QLabel *>(QString::fromLatin1(name)))
                return QString::fromLatin1(name) + QLatin1Char(':') + l->text();
        }
        return {};
    }

    // Joins the row's sets as text, winner mark and loser mark. A 6-4, 3-6 start gives
    // "6/true/false 3/false/true" for home; a row without sets gives an empty string.
    static QString sets_text(const Row &r)
    {
        QStringList out;
        for (const QLabel *l : r.sets)
            out << l->text() + QLatin1Char('/') + prop(l, "winner") + QLatin1Char('/') + prop(l, "loser");
        return out.join(QLatin1Char(' '));
    }

    MatchCard card;
    // rows[0] is the upper row, which the tests take as the home side. The pointers refer to
    // children of card and are valid for as long as this view is.
    Row rows[2];
};

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data and runs it once for
// each row given there. init and cleanup surround every such run, so no row sees the watchlist
// file or flags of the row before.
class TestMatchCard final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init, so the variable is already set when the first FlagCache
    // is created.
    void initTestCase()
    {
        // Nothing here may reach a real server: a closed local port.
        qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
    }

    void init()
    {
        // The temporary home is made before the cache and, in cleanup, removed after it, so the
        // cache does not exist without that home.
        m_home = std::make_unique<TempHome>();
        m_flags = std::make_unique<FlagCache>();
    }
    void cleanup()
    {
        m_flags.reset();
        m_home.reset();
    }

    void header_line_data()
    {
        QTest::addColumn<QString>("round");
        // Optional, because a missing court and an empty one are different inputs that must look
        // the same: "Final" with an empty court gives "Final" with no separator after it.
        QTest::addColumn<std::optional<QString>>("court");
        QTest::addColumn<QString>("expected");
        QTest::newRow("round and court") << QStringLiteral("Round 2") << std::optional<QString>(QStringLiteral("Court 15"))
                                         << QStringLiteral("2ª rodada  ·  Court 15");
        QTest::newRow("court only") << QString() << std::optional<QString>(QStringLiteral("Court 15"))
                                    << QStringLiteral("Court 15");
        QTest::newRow("round only, empty court") << QStringLiteral("Final") << std::optional<QString>(QString())
                                                 << QStringLiteral("Final");
        QTest::newRow("neither: tournament name") << QString() << std::optional<QString>()
                                                  << QStringLiteral("Wimbledon");
    }
    void header_line()
    {
        QFETCH(QString, round);
        QFETCH(std::optional<QString>, court);
        QFETCH(QString, expected);
        Match m = base_match();
        m.round_name = round;
        m.court = court;
        CardView view(m, *m_flags);
        QCOMPARE(view.header(), expected);
    }

    // Rounds and the set in play as the scoreboard writes them, shown in
    // Portuguese; what the table does not know, as it came. The card's
    // record keeps the service's text.
    void rounds_and_sets_in_portuguese_data()
    {
        QTest::addColumn<bool>("set");   // the live period, else the round
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("shown");
        // Several entries are variants that must give one result, such as "round of 16" in lower
        // case and " Quarterfinal " with blanks around it. "Round 4 <b>" begins like a known round
        // but must come through whole, so matching the beginning of the text would not be enough.
        const struct {
            bool set;
            const char *service;
            const char *shown;
        } rows[] = {
            {false, "Round 1", "1ª rodada"},
            {false, "Round 4", "4ª rodada"},
            {false, "2nd Round", "2ª rodada"},
            {false, "Round of 16", "Oitavas de final"},
            {false, "Round of 32", "16-avos de final"},
            {false, "Quarterfinal", "Quartas de final"},
            {false, "Semifinal", "Semifinal"},
            {false, "Final", "Final"},
            {false, "Qualifying 1st Round", "Qualificatório – 1ª rodada"},
            {false, "Qualifying 2nd Round", "Qualificatório – 2ª rodada"},
            {false, "Qualifying Final", "Qualificatório – rodada final"},
            {false, "Group Stage", "Fase de grupos"},
            {false, "round of 16", "Oitavas de final"},
            {false, " Quarterfinal ", "Quartas de final"},
            {false, "Exhibition", "Exhibition"},
            {false, "Round 4 <b>", "Round 4 <b>"},
            {true, "1st Set", "1º set"},
            {true, "3rd Set", "3º set"},
            {true, "5th Set", "5º set"},
            {true, "Rain Delay", "Rain Delay"},
        };
        for (const auto &row : rows) {
            // The prefix keeps row names for rounds and sets apart. The table holds plain UTF-8
            // bytes, so the texts are decoded explicitly; letters such as "ª" would otherwise not
            // compare equal.
            QTest::addRow("%s %s", row.set ? "set" : "round", row.service)
                << row.set << QString::fromUtf8(row.service) << QString::fromUtf8(row.shown);
        }
    }
    void rounds_and_sets_in_portuguese()
    {
        QFETCH(bool, set);
        QFETCH(QString, service);
        QFETCH(QString, shown);
        // The period appears in the badge of a live match and the round in the header, so the two
        // kinds of row start from different records and are checked in different places.
        Match m = set ? live_match() : base_match();
        if (set)
            m.live_period = service;
        else
            m.round_name = service;
        // Without a court the header is the round alone, so it can be compared directly with the
        // translated text.
        m.court.reset();
        CardView view(m, *m_flags);
        if (set) {
            QCOMPARE(view.badge(), QStringLiteral("LiveBadge:") + shown);
            QCOMPARE(view.card.match().live_period, std::optional<QString>(service));
        } else {
            QCOMPARE(view.header(), shown);
            QCOMPARE(view.card.match().round_name, service);
        }
    }

    void status_badge_data()
    {
        QTest::addColumn<MatchStatus>("status");
        QTest::addColumn<std::optional<QString>>("period");
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("live");
        // A typed empty value: Qt Test checks that what is streamed into a row has exactly the
        // column's type, which a bare std::nullopt does not have.
        const std::optional<QString> none;
        // Shown as 10:00, three hours behind UTC. The postponed and cancelled rows are given the
        // same time to check that it does not appear there: the first says "Adiado" and the second
        // has no badge.
        const std::optional<QString> start(QStringLiteral("2026-07-06T13:00Z"));
        QTest::newRow("live with period") << MatchStatus::LIVE << std::optional<QString>(QStringLiteral("3º set"))
                                          << none << QStringLiteral("LiveBadge:3º set") << true << true;
        QTest::newRow("live, empty period") << MatchStatus::LIVE << std::optional<QString>(QString()) << none
                                            << QStringLiteral("LiveBadge:Ao vivo") << true << true;
        QTest::newRow("finished") << MatchStatus::FINISHED << none << none
                                  << QStringLiteral("FinishedBadge:Concluído") << false << false;
        QTest::newRow("scheduled 13:00 UTC") << MatchStatus::SCHEDULED << none << start
                                             << QStringLiteral("ScheduledBadge:10:00") << false << false;
        QTest::newRow("scheduled, no time") << MatchStatus::SCHEDULED << none << none
                                            << QStringLiteral("ScheduledBadge:–") << false << false;
        QTest::newRow("postponed") << MatchStatus::POSTPONED << none << start
                                   << QStringLiteral("ScheduledBadge:Adiado") << false << false;
        QTest::newRow("suspended") << MatchStatus::SUSPENDED << none << none
                                   << QStringLiteral("ScheduledBadge:Suspenso") << false << false;
        QTest::newRow("retired") << MatchStatus::RETIRED << none << none << QStringLiteral("FinishedBadge:Ret.")
                                 << false << false;
        QTest::newRow("walkover") << MatchStatus::WALKOVER << none << none << QStringLiteral("FinishedBadge:W.O.")
                                  << false << false;
        QTest::newRow("cancelled: empty") << MatchStatus::CANCELLED << none << start << QString() << false << false;
    }
    void status_badge()
    {
        QFETCH(MatchStatus, status);
        QFETCH(std::optional<QString>, period);
        QFETCH(std::optional<QString>, start);
        QFETCH(QString, badge);
        QFETCH(bool, dot);
        QFETCH(bool, live);
        // The record still has a winner and three sets, even for the scheduled rows. What the
        // badge says must therefore follow from the status, the period and the start time alone.
        Match m = base_match();
        m.status = status;
        m.live_period = period;
        m.scheduled_time_utc = start;
        CardView view(m, *m_flags);
        QCOMPARE(view.badge(), badge);
        QCOMPARE(view.card.findChildren<match_card::LiveDot *>().size(), dot ? 1 : 0);
        // Being live is told by a property, while the object name stays the same in each status.
        // Code that finds the card by name works for both kinds.
        QCOMPARE(view.card.property("live").toBool(), live);
        QCOMPARE(view.card.objectName(), QStringLiteral("MatchCard"));
    }

    void names_and_sets_data()
    {
        QTest::addColumn<Match>("match");
        QTest::addColumn<QString>("home");  // "<text>|<winner>|<loser>"
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("home_sets"); // "<games>/<winner>/<loser> ..."
        QTest::addColumn<QString>("away_sets");

        // The marks on a name come from the match result and those on a set from its games. In the
        // first set, 6-4, home gets "6/true/false" and away "4/false/true"; in the second, 3-6, it
        // is the other way round.
        QTest::newRow("finished, home won") << base_match() << QStringLiteral("J. Fonseca|true|-")
                                            << QStringLiteral("J. Sinner|-|true")
                                            << QStringLiteral("6/true/false 3/false/true 7/true/false")
                                            << QStringLiteral("4/false/true 6/true/false 6/false/true");
        // The side that gave up gets "(Ret.)" after its name, from retired_code, apart from who
        // won. The set broken off at 1-2 is marked like a finished one: the side with more games
        // has won it.
        Match retired = base_match();
        retired.status = MatchStatus::RETIRED;
        retired.winner_code = QStringLiteral("away");
        retired.retired_code = QStringLiteral("home");
        retired.sets = {set_score(4, 6), set_score(1, 2)};
        QTest::newRow("retired home side") << retired << QStringLiteral("J. Fonseca (Ret.)|-|true")
                                           << QStringLiteral("J. Sinner|true|-")
                                           << QStringLiteral("4/false/true 1/false/true")
                                           << QStringLiteral("6/true/false 2/true/false");
        // A 0-0 set has no winner, so neither side is marked in it. Home's name is still marked as
        // the winner, but away's gets no loser mark, unlike after a match that was played.
        Match walkover = base_match();
        walkover.status = MatchStatus::WALKOVER;
        walkover.sets = {set_score(0, 0)};
        QTest::newRow("walkover marks no loser") << walkover << QStringLiteral("J. Fonseca|true|-")
                                                 << QStringLiteral("J. Sinner|-|-") << QStringLiteral("0/false/false")
                                                 << QStringLiteral("0/false/false");
        // Sets still show who won them, as 6-4 does for home, but with no match winner neither the
        // names nor the sets get a loser mark.
        Match no_winner = base_match();
        no_winner.winner_code.reset();
        QTest::newRow("finished without winner") << no_winner << QStringLiteral("J. Fonseca|-|-")
                                                 << QStringLiteral("J. Sinner|-|-")
                                                 << QStringLiteral("6/true/false 3/false/false 7/true/false")
                                                 << QStringLiteral("4/false/false 6/true/false 6/false/false");
        Match live = live_match();
        live.sets = {set_score(6, 4), set_score(2, 6)};
        QTest::newRow("live marks no set lost") << live << QStringLiteral("J. Fonseca|-|-")
                                                << QStringLiteral("J. Sinner|-|-")
                                                << QStringLiteral("6/true/false 2/false/false")
                                                << QStringLiteral("4/false/false 6/true/false");
        Match empty_short = base_match();
        empty_short.home_player.short_name.clear();
        QTest::newRow("empty short name gives full name") << empty_short << QStringLiteral("Joao Fonseca|true|-")
                                                          << QStringLiteral("J. Sinner|-|true")
                                                          << QStringLiteral("6/true/false 3/false/true 7/true/false")
                                                          << QStringLiteral("4/false/true 6/true/false 6/false/true");
        Match doubles = base_match();
        doubles.category = MatchCategory::MENS_DOUBLES;
        doubles.home_partner = player(QStringLiteral("Marcelo Melo"), QStringLiteral("M. Melo"), QStringLiteral("BRA"), 3);
        // The empty short name checks that the fall-back to the full name works for a partner too,
        // giving "J. Sinner / Rafael Matos". In the set below, the tie-break points do not show up
        // in the label's text, which stays "7".
        doubles.away_partner = player(QStringLiteral("Rafael Matos"), QString());
        doubles.sets = {set_score(7, 6, 7, 3)};
        QTest::newRow("doubles") << doubles << QStringLiteral("J. Fonseca / M. Melo|true|-")
                                 << QStringLiteral("J. Sinner / Rafael Matos|-|true") << QStringLiteral("7/true/false")
                                 << QStringLiteral("6/false/true");
        // Seven sets go in and five come out. The expected strings end with 6-3, the fifth set;
        // 3-6 and 6-4 are left off the card.
        Match too_many = base_match();
        too_many.sets = {set_score(6, 1), set_score(1, 6), set_score(6, 2), set_score(2, 6),
                         set_score(6, 3), set_score(3, 6), set_score(6, 4)};
        QTest::newRow("more sets than a match has: the first five")
            << too_many << QStringLiteral("J. Fonseca|true|-") << QStringLiteral("J. Sinner|-|true")
            << QStringLiteral("6/true/false 1/false/true 6/true/false 2/false/true 6/true/false")
            << QStringLiteral("1/false/true 6/true/false 2/false/true 6/true/false 3/false/true");
    }
    void names_and_sets()
    {
        QFETCH(Match, match);
        QFETCH(QString, home);
        QFETCH(QString, away);
        QFETCH(QString, home_sets);
        QFETCH(QString, away_sets);
        CardView view(match, *m_flags);
        const auto describe = [](const Row &r) {
            return r.name->text() + QLatin1Char('|') + prop(r.name, "winner") + QLatin1Char('|') + prop(r.name, "loser");
        };
        QCOMPARE(describe(view.rows[0]), home);
        QCOMPARE(describe(view.rows[1]), away);
        QCOMPARE(CardView::sets_text(view.rows[0]), home_sets);
        QCOMPARE(CardView::sets_text(view.rows[1]), away_sets);
        // A fixed width for each set label keeps the columns of the two rows under one another,
        // whatever the digits.
        for (const Row &r : view.rows) {
            for (const QLabel *l : r.sets)
                QCOMPARE(l->width(), 20);
        }
    }

    void seed_label_data()
    {
        QTest::addColumn<std::optional<int>>("seed");
        QTest::addColumn<QString>("text"); // empty: no seed label
        QTest::addColumn<bool>("stars");
        QTest::newRow("seeded") << std::optional<int>(24) << QStringLiteral("(24)") << true;
        // A seed of zero counts as no seed: no label is made, where a plain test for presence
        // would show "(0)".
        QTest::newRow("zero") << std::optional<int>(0) << QString() << true;
        QTest::newRow("absent") << std::optional<int>() << QString() << true;
        QTest::newRow("absent, no stars") << std::optional<int>() << QString() << false;
    }
    void seed_label()
    {
        QFETCH(std::optional<int>, seed);
        QFETCH(QString, text);
        QFETCH(bool, stars);
        WatchlistStore watchlist;
        Match m = base_match();
        m.home_player.seed = seed;
        // A null store gives a card without stars. The store is declared before both views and so
        // outlives the cards that point to it.
        CardView view(m, *m_flags, stars ? &watchlist : nullptr);
        if (text.isEmpty()) {
            QVERIFY(!view.rows[0].seed);
        } else {
            QCOMPARE(view.rows[0].seed->text(), text);
            QCOMPARE(view.rows[0].seed->width(), 34);
            QCOMPARE(view.rows[0].seed->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        }
        // With or without a seed, the seed's column keeps its place: the star
        // and the scores stand where they stand beside a seed.
        Match seeded = base_match();
        // The reference card differs from the tested one in at most the seed. Each position is
        // taken relative to its own card, so the place of the two windows on the screen does not
        // matter.
        seeded.home_player.seed = 24;
        CardView beside(seeded, *m_flags, stars ? &watchlist : nullptr);
        if (stars)
            QCOMPARE(view.rows[0].star->mapTo(&view.card, QPoint()), beside.rows[0].star->mapTo(&beside.card, QPoint()));
        QCOMPARE(view.rows[0].sets.first()->mapTo(&view.card, QPoint()),
                 beside.rows[0].sets.first()->mapTo(&beside.card, QPoint()));
        QCOMPARE(view.card.minimumSizeHint(), beside.card.minimumSizeHint());
    }

    void live_scores_data()
    {
        QTest::addColumn<Match>("match");
        QTest::addColumn<QString>("ball");      // "home", "away" or ""
        // The box is expected to be 174 wide on a live card and 110 on a finished one. The width
        // follows the status and not what is known so far, so a live card does not change its
        // columns when points arrive.
        QTest::addColumn<int>("box_width");
        QTest::addColumn<QString>("current");   // "<home>|<away>" or "none"
        QTest::addColumn<QString>("points");    // "<home>|<away>" or "none"
        QTest::addColumn<QString>("serving");   // serving property on home/away boxes

        QTest::newRow("live, away serves") << live_match() << QStringLiteral("away") << 174 << QStringLiteral("3|2")
                                           << QStringLiteral("30|15") << QStringLiteral("false|true");
        Match unknown_server = live_match();
        // With no server known there is no ball, and both rows have serving set to false rather
        // than left unset.
        unknown_server.current_server.reset();
        QTest::newRow("live, no server known") << unknown_server << QString() << 174 << QStringLiteral("3|2")
                                               << QStringLiteral("30|15") << QStringLiteral("false|false");
        Match adv = live_match();
        // In an ordinary game 50 stands for advantage and is written "Adv", while the other side
        // keeps its "40".
        adv.current_game_home = 50;
        adv.current_game_away = 40;
        adv.current_server = QStringLiteral("home");
        QTest::newRow("advantage") << adv << QStringLiteral("home") << 174 << QStringLiteral("3|2")
                                   << QStringLiteral("Adv|40") << QStringLiteral("true|false");
        Match tiebreak = live_match();
        tiebreak.current_set_home = 6;
        tiebreak.current_set_away = 6;
        // With this flag set the game numbers are plain counts, so 6 and 5 are shown as they are.
        tiebreak.is_tiebreak = true;
        tiebreak.current_game_home = 6;
        tiebreak.current_game_away = 5;
        QTest::newRow("tie-break counts") << tiebreak << QStringLiteral("away") << 174 << QStringLiteral("6|6")
                                          << QStringLiteral("6|5") << QStringLiteral("false|true");
        Match one_side = live_match();
        // One known side is enough for both point boxes to appear. Home's is there with no text,
        // which is why the expected value is "|15" and not "?|15".
        one_side.current_game_home.reset();
        one_side.current_game_away = 15;
        QTest::newRow("one side's points") << one_side << QStringLiteral("away") << 174 << QStringLiteral("3|2")
                                           << QStringLiteral("|15") << QStringLiteral("false|true");
        // The box of the current set goes by the home side's games alone.
        Match home_games_only = live_match();
        home_games_only.current_set_away.reset();
        QTest::newRow("current set: only home's games known")
            << home_games_only << QStringLiteral("away") << 174 << QStringLiteral("3|") << QStringLiteral("30|15")
            << QStringLiteral("false|true");
        Match away_games_only = live_match();
        // Away still has 2 games here, but without home's number neither row gets a current-set
        // box. The point boxes are not affected.
        away_games_only.current_set_home.reset();
        QTest::newRow("current set: only away's games known")
            << away_games_only << QStringLiteral("away") << 174 << QStringLiteral("none") << QStringLiteral("30|15")
            << QStringLiteral("false|true");
        Match sets_only = live_match();
        sets_only.current_set_home.reset();
        sets_only.current_set_away.reset();
        sets_only.current_game_home.reset();
        sets_only.current_game_away.reset();
        QTest::newRow("live, only completed sets") << sets_only << QStringLiteral("away") << 174
                                                   << QStringLiteral("none") << QStringLiteral("none") << QString();
        // The record is finished but keeps a server, a current set and points from play. None of
        // them may show: no ball, no boxes and the narrower score box.
        Match finished = base_match();
        finished.current_server = QStringLiteral("home");
        finished.current_set_home = 1;
        finished.current_set_away = 0;
        finished.current_game_home = 15;
        QTest::newRow("finished never shows live parts") << finished << QString() << 110 << QStringLiteral("none")
                                                         << QStringLiteral("none") << QString();
    }
    void live_scores()
    {
        QFETCH(Match, match);
        QFETCH(QString, ball);
        QFETCH(int, box_width);
        QFETCH(QString, current);
        QFETCH(QString, points);
        QFETCH(QString, serving);
        CardView view(match, *m_flags);
        const Row &home = view.rows[0];
        const Row &away = view.rows[1];
        // This expression reports home first and would hide a second ball in the away row, so the
        // next check rules out that both rows have one.
        QCOMPARE(home.ball ? QStringLiteral("home") : away.ball ? QStringLiteral("away") : QString(), ball);
        QVERIFY(!(home.ball && away.ball));
        QCOMPARE(home.score_box_width, box_width);
        QCOMPARE(away.score_box_width, box_width);
        // Tells a missing box from an empty one: "none" when both are missing, "?" for a single
        // missing side and an empty text for a box without a number.
        const auto pair = [](const QLabel *h, const QLabel *a) {
            if (!h && !a)
                return QStringLiteral("none");
            return (h ? h->text() : QStringLiteral("?")) + QLatin1Char('|') + (a ? a->text() : QStringLiteral("?"));
        };
        QCOMPARE(pair(home.current_set, away.current_set), current);
        QCOMPARE(pair(home.game_points, away.game_points), points);
        // Collects one entry for each kind of box shown. Away's box can be read here because a
        // missing one would have put "?" into the text compared above, and a failed comparison
        // leaves the test.
        QStringList serve;
        if (home.current_set)
            serve << prop(home.current_set, "serving") + QLatin1Char('|') + prop(away.current_set, "serving");
        if (home.game_points)
            serve << prop(home.game_points, "serving") + QLatin1Char('|') + prop(away.game_points, "serving");
        if (!serve.isEmpty()) {
            // There are at most two entries, so first and last cover the current-set and the point
            // boxes. With one kind shown, as when home's games are unknown, both checks read the
            // same entry.
            QCOMPARE(serve.first(), serving);
            QCOMPARE(serve.last(), serving);
        }
        if (home.current_set)
            QCOMPARE(home.current_set->size(), QSize(28, 20));
        if (home.game_points)
            QCOMPARE(home.game_points->size(), QSize(32, 20));
    }

    void format_time_data()
    {
        // The expected hours are three behind UTC and written out, so the result must not depend
        // on the input's own offset: 12:00 at +02:00 is 10:00 UTC and gives 07:00.
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("expected");
        using O = std::optional<QString>;
        QTest::newRow("13:00 UTC") << O(QStringLiteral("2026-07-06T13:00Z")) << QStringLiteral("10:00");
        // 01:30 less three hours falls on the day before. The text has no date, so 22:30 is all
        // that shows.
        QTest::newRow("01:30 UTC, the evening before") << O(QStringLiteral("2026-07-06T01:30Z"))
                                                       << QStringLiteral("22:30");
        QTest::newRow("with seconds and offset") << O(QStringLiteral("2026-07-06T12:05:30+00:00"))
                                                 << QStringLiteral("09:05");
        QTest::newRow("other offset") << O(QStringLiteral("2026-07-06T12:00:00+02:00")) << QStringLiteral("07:00");
        QTest::newRow("midnight UTC") << O(QStringLiteral("2026-01-01T00:00Z")) << QStringLiteral("21:00");
        QTest::newRow("empty") << O(QString()) << QStringLiteral("–");
        QTest::newRow("absent") << O() << QStringLiteral("–");
        // Text that is no time, and an hour out of range as in the next row, give the same dash as
        // an absent value instead of an error or part of the input.
        QTest::newRow("garbage") << O(QStringLiteral("TBD")) << QStringLiteral("–");
        QTest::newRow("bad hour") << O(QStringLiteral("2026-07-06T25:00Z")) << QStringLiteral("–");
    }
    void format_time()
    {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, expected);
        QCOMPARE(MatchCard::_format_time(input), expected);
    }

    void empty_score_box_keeps_its_width_data()
    {
        QTest::addColumn<MatchStatus>("status");
        QTest::newRow("scheduled") << MatchStatus::SCHEDULED;
        QTest::newRow("live, nothing known yet") << MatchStatus::LIVE;
    }
    void empty_score_box_keeps_its_width()
    {
        // A box with no score takes as much room as one with scores: the
        // card is as wide at the least, with long names too.
        QFETCH(MatchStatus, status);
        WatchlistStore watchlist;
        Match empty = base_match();
        empty.status = status;
        empty.winner_code.reset();
        empty.home_player.short_name = QStringLiteral("J. Fonseca-Alcântara de Souza Nascimento");
        empty.sets.clear();
        // Copied after the changes above, so the two records differ by a single completed set and
        // a difference in width can come from nothing else.
        Match scored = empty;
        scored.sets = {set_score(6, 4)};
        CardView without(empty, *m_flags, &watchlist);
        CardView with(scored, *m_flags, &watchlist);
        // Makes sure that the two cards really are the case meant, one without set labels and one
        // with a single one. Otherwise the comparisons below could pass with nothing compared.
        QVERIFY(without.rows[0].sets.isEmpty());
        QCOMPARE(with.rows[0].sets.size(), 1);
        QCOMPARE(without.card.minimumSizeHint().width(), with.card.minimumSizeHint().width());
        QCOMPARE(without.rows[0].star->mapTo(&without.card, QPoint()), with.rows[0].star->mapTo(&with.card, QPoint()));
    }

    void blank_slots_keep_columns()
    {
        // The home row has a flag and the ball; the away row has neither, and
        // no card has stars: the names still start in one column.
        QFile flag(m_flags->folder() + QStringLiteral("/bra.png"));
        // The picture is put into the cache's folder before the card is built, so that the flag
        // can come from there. The file name is the country code in lower case.
        QVERIFY(flag.open(QIODevice::WriteOnly));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(&flag, "PNG"));
        // Closing writes out what is still buffered, so the card built next finds a complete
        // picture.
        flag.close();
        Match m = live_match();
        m.home_player.country_code = QStringLiteral("BRA");
        m.current_server = QStringLiteral("home");
        CardView plain(m, *m_flags);
        QCOMPARE(plain.card.findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")).size(), 0);
        const int home_x = plain.rows[0].name->mapTo(&plain.card, QPoint()).x();
        const int away_x = plain.rows[1].name->mapTo(&plain.card, QPoint()).x();
        // The sum is 58, and 14 in it is the ball's width, as ball_bounces_five_pixels checks.
        // Away has neither ball nor flag, yet its name must start at 58 too.
        QCOMPARE(home_x, 10 + 14 + 5 + 24 + 5);
        QCOMPARE(away_x, home_x);
        QVERIFY(plain.rows[0].ball);
        const auto *flag_label = plain.card.findChild<FlagLabel *>();
        QVERIFY(flag_label);
        QVERIFY(!flag_label->pixmap().isNull());
        // The away side has no country, so its slot is kept free by something other than a
        // FlagLabel.
        QCOMPARE(plain.card.findChildren<FlagLabel *>().size(), 1);
    }

    void star_writes_the_watchlist()
    {
        WatchlistStore watchlist;
        // Added before the cards are built, because a card reads the store when it makes its
        // stars.
        watchlist.add(QStringLiteral("Jannik Sinner"));
        Match doubles = base_match();
        doubles.home_partner = player(QStringLiteral("Marcelo Melo"), QStringLiteral("M. Melo"));
        CardView first(doubles, *m_flags, &watchlist);
        CardView second(doubles, *m_flags, &watchlist);
        // One star per side, for its first player only.
        QCOMPARE(first.card.findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")).size(), 2);
        QPushButton *home_star = first.rows[0].star;
        QPushButton *away_star = first.rows[1].star;
        QVERIFY(home_star && away_star);
        QCOMPARE(home_star->size(), QSize(20, 20));
        QCOMPARE(home_star->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(home_star->text(), QStringLiteral("☆"));
        QCOMPARE(home_star->toolTip(), QStringLiteral("Adicionar aos favoritos"));
        QCOMPARE(away_star->text(), QStringLiteral("★"));
        QCOMPARE(away_star->toolTip(), QStringLiteral("Remover dos favoritos"));

        // One click must change three things: the star's own text and tip, the store in memory and
        // the saved file. The player's full name is stored, not the short one on the card.
        QTest::mouseClick(home_star, Qt::LeftButton);
        QCOMPARE(home_star->text(), QStringLiteral("★"));
        QCOMPARE(home_star->toolTip(), QStringLiteral("Remover dos favoritos"));
        QVERIFY(watchlist.contains(QStringLiteral("Joao Fonseca")));
        QVERIFY(!watchlist.contains(QStringLiteral("Marcelo Melo")));
        QVERIFY(m_home->read_store_file(QStringLiteral("watchlist.json")).contains("Joao Fonseca"));

        QTest::mouseClick(away_star, Qt::LeftButton);
        QCOMPARE(away_star->text(), QStringLiteral("☆"));
        QCOMPARE(away_star->toolTip(), QStringLiteral("Adicionar aos favoritos"));
        QVERIFY(!watchlist.contains(QStringLiteral("Jannik Sinner")));
        QVERIFY(!m_home->read_store_file(QStringLiteral("watchlist.json")).contains("Jannik Sinner"));

        // The other card of the same players keeps its stars until rebuilt.
        QCOMPARE(second.rows[0].star->text(), QStringLiteral("☆"));
        QCOMPARE(second.rows[1].star->text(), QStringLiteral("★"));
    }

    // A favourite's star is drawn in the lit colour of the theme, the
    // others in the dim one; a click turns it on or off at once.
    void favourite_star_is_lit_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lit");
        QTest::addColumn<QString>("dim");
        QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("#F5C542") << QStringLiteral("#4A5568");
        QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("#E09000") << QStringLiteral("#A0B0C0");
    }
    void favourite_star_is_lit()
    {
        QFETCH(QString, theme);
        QFETCH(QString, lit);
        QFETCH(QString, dim);
        // The theme belongs to the application and not to the card, so it is applied before the
        // card is built. The test puts the dark theme back at its end, as later tests share the
        // application.
        apply_theme(*qApp, theme);
        WatchlistStore watchlist;
        watchlist.add(QStringLiteral("Jannik Sinner"));
        CardView view(base_match(), *m_flags, &watchlist);
        // The colours of the star's glyph as drawn: its most saturated
        // pixels, away from the card's own colour.
        const auto drawn = [&view](QPushButton *star) {
            const QImage image = view.card.grab().toImage();
            const QRect area(star->mapTo(&view.card, QPoint()), star->size());
            QColor best;
            int best_distance = -1;
            // The pixel just left of the star serves as the card's colour. Widget coordinates are
            // used as image coordinates here, which holds at a device pixel ratio of 1.
            const QColor card = image.pixelColor(area.topLeft() - QPoint(1, 0));
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    const int distance = std::abs(c.red() - card.red()) + std::abs(c.green() - card.green())
                                         + std::abs(c.blue() - card.blue());
                    if (distance > best_distance) {
                        best_distance = distance;
                        best = c;
                    }
                }
            }
            return best.name().toUpper();
        };
        QPushButton *home_star = view.rows[0].star;
        QPushButton *away_star = view.rows[1].star;
        QCOMPARE(drawn(away_star), lit);
        QCOMPARE(drawn(home_star), dim);
        QTest::mouseClick(home_star, Qt::LeftButton);
        QTest::mouseClick(away_star, Qt::LeftButton);
        // Moves the pointer to the card's corner, so that neither star is under it when the next
        // picture is taken.
        QTest::mouseMove(&view.card, QPoint(1, 1));
        QCOMPARE(drawn(home_star), lit);
        QCOMPARE(drawn(away_star), dim);
        apply_theme(*qApp, QStringLiteral("dark"));
    }

    void shows_watchlist_compares_its_stars()
    {
        WatchlistStore watchlist;
        WatchlistStore other;
        Match doubles = base_match();
        doubles.home_partner = player(QStringLiteral("Marcelo Melo"), QStringLiteral("M. Melo"));
        CardView view(doubles, *m_flags, &watchlist);
        QVERIFY(view.card.shows_watchlist(&watchlist));
        // The other store is as empty as the first, so its contents would give the same stars. The
        // answer is still no: the card must have been built with this very store.
        QVERIFY(!view.card.shows_watchlist(&other));
        QVERIFY(!view.card.shows_watchlist(nullptr));
        // The partner has no star: adding him changes nothing the card shows.
        watchlist.add(QStringLiteral("Marcelo Melo"));
        QVERIFY(view.card.shows_watchlist(&watchlist));

        // Written elsewhere, the star is out of date; its own click is not.
        watchlist.add(QStringLiteral("Jannik Sinner"));
        QVERIFY(!view.card.shows_watchlist(&watchlist));
        // Taking the name out again makes the card up to date without a rebuild. The comparison is
        // thus between the stars shown and the store's present contents, and not a count of
        // changes.
        watchlist.remove(QStringLiteral("Jannik Sinner"));
        QVERIFY(view.card.shows_watchlist(&watchlist));
        QTest::mouseClick(view.rows[0].star, Qt::LeftButton);
        QVERIFY(watchlist.contains(QStringLiteral("Joao Fonseca")));
        QVERIFY(view.card.shows_watchlist(&watchlist));

        // A card without stars fits the null store alone; given a real store it has to be rebuilt,
        // since it has no stars to show.
        CardView starless(base_match(), *m_flags);
        QVERIFY(starless.card.shows_watchlist(nullptr));
        QVERIFY(!starless.card.shows_watchlist(&watchlist));
    }

    void stripe_only_with_a_colour_data()
    {
        QTest::addColumn<QString>("color");
        QTest::newRow("all categories") << QStringLiteral("#4CAF50");
        QTest::newRow("one category") << QString();
    }
    void stripe_only_with_a_colour()
    {
        QFETCH(QString, color);
        CardView view(base_match(), *m_flags, nullptr, color);
        const QImage image = view.card.grab().toImage();
        // One pixel in from the left edge at half height, where the stripe runs when there is one.
        // Without a colour the same pixel must be something else.
        const QColor px = image.pixelColor(1, image.height() / 2);
        if (color.isEmpty())
            QVERIFY(px != QColor(QStringLiteral("#4CAF50")));
        else
            QCOMPARE(px.name(), color.toLower());
        // Round caps end 9 px (less the cap) from the edges.
        QVERIFY(image.pixelColor(1, 2) != QColor(QStringLiteral("#4CAF50")));
    }

    void animations_pause_while_hidden()
    {
        // The view shows its card and waits for the window, so the animations have been started by
        // the time their state is read.
        CardView view(live_match(), *m_flags);
        auto *dot = view.card.findChild<match_card::LiveDot *>();
        auto *ball = view.card.findChild<match_card::BouncingBall *>();
        QVERIFY(dot && ball);
        QCOMPARE(dot->animation()->state(), QAbstractAnimation::Running);
        QCOMPARE(ball->animation()->state(), QAbstractAnimation::Running);
        // A loop count of -1 means endless, and Qt then reports a total duration of -1. The 640 ms
        // checked below are the length of one cycle.
        QCOMPARE(dot->animation()->loopCount(), -1);
        QCOMPARE(ball->animation()->totalDuration(), -1);
        QCOMPARE(ball->animation()->duration(), 640);
        // Hiding the card hides its children with it. The animations must be paused and not
        // stopped, so that they go on from where they were when the card is shown again.
        view.card.hide();
        QCOMPARE(dot->animation()->state(), QAbstractAnimation::Paused);
        QCOMPARE(ball->animation()->state(), QAbstractAnimation::Paused);
        view.card.show();
        QCOMPARE(dot->animation()->state(), QAbstractAnimation::Running);
        QCOMPARE(ball->animation()->state(), QAbstractAnimation::Running);

        // A card built and never shown does not animate.
        MatchCard hidden(live_match(), *m_flags);
        QCOMPARE(hidden.findChild<match_card::LiveDot *>()->animation()->state(), QAbstractAnimation::Paused);
    }

    void ball_bounces_five_pixels()
    {
        // The ball is tested without a card around it, so its size and movement come from the
        // widget itself.
        match_card::BouncingBall ball;
        ball.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ball));
        QCOMPARE(ball.size(), QSize(14, 16));
        qreal lowest = 0.0;
        // The condition is evaluated again and again while events are handled, and the largest
        // value seen is kept. Coordinates grow downwards, so the largest is the lowest point; it
        // has to pass 4.0 before the wait runs out, as a single reading could fall anywhere in the
        // bounce.
        QTRY_VERIFY((lowest = std::max(lowest, ball.ball_y())) > 4.0);
        QVERIFY(ball.ball_y() <= 5.0);
    }

private:
    // Declared before the cache, so even without cleanup the members would be destroyed in the
    // right order, cache first.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<FlagCache> m_flags;
};

// Supplies main with the application object that widgets need and runs the slots above. The moc
// output is included after it because the test class is declared in a source file and not in a
// header.
QTEST_MAIN(TestMatchCard)
#include "test_match_card.moc"
