/*
 * Checks WatchlistPanel on real stores by reading its widgets back as lines of text and comparing
 * them with the expected list. A test first writes its store files, then calls make_stores(), then
 * creates the panel as a local, so the stores find the files and outlive the panel. The reading
 * helpers skip hidden widgets, since replaced rows stay in the widget tree until the event loop
 * deletes them. Typing and clicks go through simulated input. The tests with long lists also
 * scroll, because the panel builds its rows in steps, and check that a change keeps the untouched
 * row widgets and the scroll position.
 */
#include "ui/watchlist_panel.h"

#include "png_bytes.h"

#include "api/http.h"
#include "core/cache.h"
#include "core/watchlist.h"
#include "local_server.h"
#include "temp_home.h"
#include "ui/flag_label.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One line of the list as the user sees it: a section label as "# TEXT",
// a row as "name star", the empty state as "= text"; with details, a row
// also shows its star's tooltip and its flag ("-" for the placeholder).
struct Line {
    QString text;
    // Belongs to the panel and may be deleted once the event loop runs, so a caller that keeps it
    // longer wraps it in a QPointer.
    QWidget *widget = nullptr;
};

// Appends to the caller's list and calls itself for containers, so rows inside nested blocks come
// out in the same flat order as they appear on screen.
void add_lines_of(const QLayout &layout, bool details, QList<Line> &lines)
{
    for (int i = 0; i < layout.count(); ++i) {
        QWidget *w = layout.itemAt(i)->widget();
        // Spacers and nested layouts have no widget and are passed over. isHidden() is true only
        // for a widget hidden itself, so this also works on a panel that was never shown, where
        // isVisible() would be false throughout.
        if (!w || w->isHidden())
            continue;
        if (w->objectName() == QLatin1String("WatchlistSection")) {
            lines.append({QStringLiteral("# ") + qobject_cast<const QLabel *>(w)->text(), w});
        } else if (w->objectName() == QLatin1String("EmptyState")) {
            lines.append({QStringLiteral("= ") + qobject_cast<const QLabel *>(w)->text(), w});
        } else if (w->objectName() == QLatin1String("WatchlistRow")) {
            const auto *star = w->findChild<QPushButton *>(QStringLiteral("WatchlistStarBtn"));
            QString text = w->findChild<QLabel *>(QStringLiteral("WatchlistPlayerName"))->text() + QLatin1Char(' ')
                + star->text();
            if (details) {
                const auto *flag = w->findChild<FlagLabel *>();
                text += QStringLiteral(" | ") + star->toolTip() + QStringLiteral(" | ")
                    + (flag ? flag->code() : QStringLiteral("-"));
            }
            lines.append({text, w});
        } else if (w->layout()) {
            // Reached only by widgets with none of the three names, so the inside of a row is not
            // searched for further lines.
            add_lines_of(*w->layout(), details, lines);
        }
    }
}

// The lines top to bottom, in the order of the list's layout and of the
// blocks of rows in it. Removed lines that wait for deletion are hidden and
// left out.
QList<Line> widgets_of(const QWidget &panel, bool details = false)
{
    QList<Line> lines;
    add_lines_of(*panel.findChild<QWidget *>(QStringLiteral("WatchlistList"))->layout(), details, lines);
    return lines;
}

QStringList lines_of(const QWidget &panel, bool details = false)
{
    QStringList lines;
    for (const Line &line : widgets_of(panel, details))
        lines.append(line.text);
    return lines;
}

// Returns the first row with exactly this name, or null when the player is not listed or the row
// is not built yet. After a star click the old row can still exist beside its replacement; the
// visibility test picks the new one.
QWidget *row_of(const QWidget &panel, const QString &name)
{
    const QWidget *list = panel.findChild<QWidget *>(QStringLiteral("WatchlistList"));
    for (QWidget *row : list->findChildren<QWidget *>(QStringLiteral("WatchlistRow"))) {
        // Asks whether the row would be visible if the list were, so the panel itself need not be
        // on screen.
        if (row->isVisibleTo(list)
            && row->findChild<QLabel *>(QStringLiteral("WatchlistPlayerName"))->text() == name)
            return row;
    }
    return nullptr;
}

int row_count(const QWidget &panel)
{
    int n = 0;
    // The conditional takes in both tests before the addition: a label or the empty state adds 0,
    // a row adds 1. Two labels and three rows give 3. A player name must therefore not begin with
    // "#" or "=".
    for (const QString &line : lines_of(panel))
        n += line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('=')) ? 0 : 1;
    return n;
}

// Both leading fields get the same name, and the code is empty unless given.
Player player(const QString &name, const QString &code = QString())
{
    return Player{name, name, code, std::nullopt};
}

// Types the text; characters the key simulation cannot produce are entered
// as a typed insertion would (the same change signal follows).
void type_into(QLineEdit *field, const QString &text)
{
    // Goes through the text one UTF-16 unit at a time, so it expects characters of the basic
    // plane. In "é" the unit is 0xE9, above the ASCII limit, and goes through insert().
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, c.toLatin1());
        else
            field->insert(QString(c));
    }
}

// Scrolls down until at least `rows` rows are built or the list is complete.
void scroll_until(WatchlistPanel &panel, int rows)
{
    QScrollBar *bar = panel.findChild<QScrollArea *>(QStringLiteral("WatchlistScroll"))->verticalScrollBar();
    // Each jump to the end asks for more rows, and the event loop then lets the layout raise the
    // maximum, so that the next jump leads further down. A target above the number of players
    // builds the whole list; the guard ends the loop if the panel never completes.
    for (int guard = 0; row_count(panel) < rows && panel.is_filling() && guard < 100; ++guard) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
}

// The filled star marks a favourite, the outline one a player who can be added.
const QString STAR = QStringLiteral("\u2605");
const QString NO_STAR = QStringLiteral("\u2606");

} // namespace

class TestWatchlistPanel final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void empty_stores_invite_a_search();
    void favourites_first_then_everyone_in_code_point_order();
    void names_beyond_the_basic_plane_sort_by_code_point();
    void search_data();
    void search();
    void star_moves_a_player_and_writes_the_watchlist();
    void update_players_feeds_the_known_players();
    void refresh_of_the_open_panel_remakes_only_changed_rows();
    void hidden_panel_shows_new_players_when_shown();
    void long_list_is_built_as_it_scrolls();
    void star_after_scrolling_far_data();
    void star_after_scrolling_far();
    void close_button_emits_closed();

private:
    // Has to be called before make_stores(), so that the player cache finds the file.
    void write_known(const QByteArray &json) { m_home->write_store_file(QStringLiteral("known_players.json"), json); }
    void make_stores();

    // Shared by the whole run, unlike the stores below, which each test makes anew.
    LocalServer m_server;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<WatchlistStore> m_watchlist;
    std::unique_ptr<PlayerCache> m_players;
    std::unique_ptr<FlagCache> m_flags;
};

void TestWatchlistPanel::initTestCase()
{
    HttpClient::global_init();
    // Flags that are not cached are asked from this server, which knows none.
    m_server.start();
    // Set before a test creates a FlagCache or a panel, so flag requests stay on this machine.
    qputenv("CORVANE_FLAGS_BASE", m_server.base_url().toUtf8());
}

void TestWatchlistPanel::init()
{
    // Only the home is made here. The stores wait for make_stores(), which leaves the test room to
    // write files into the home first.
    m_home = std::make_unique<TempHome>();
}

void TestWatchlistPanel::cleanup()
{
    // Done while the flag cache still exists. The stores then go in the reverse of their creation,
    // and the home they keep their files in goes last.
    reset_flag_labels_for_tests();
    m_flags.reset();
    m_players.reset();
    m_watchlist.reset();
    m_home.reset();
}

void TestWatchlistPanel::make_stores()
{
    m_watchlist = std::make_unique<WatchlistStore>();
    // These tests write no file at the seed path, so the known players come only from
    // known_players.json and from merge().
    m_players = std::make_unique<PlayerCache>(m_home->path() + QStringLiteral("/no_seed.json"));
    m_flags = std::make_unique<FlagCache>();
    // The key is lower case although the tests write "BRA": the flag labels report their code in
    // lower case. With the picture cached, a row for "BRA" has its flag at once, without a
    // request.
    m_flags->set(QStringLiteral("bra"), png_bytes());
}

void TestWatchlistPanel::empty_stores_invite_a_search()
{
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    // The whole invitation is one line here, although its text has a line break, and no section
    // label stands above it.
    QCOMPARE(lines_of(panel), QStringList{QStringLiteral("= Nenhum favorito ainda.\nBusque um jogador acima.")});
    auto *search = panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Buscar jogador\u2026"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("WatchlistTitle"))->text(), QStringLiteral("Jogadores favoritos"));
}

void TestWatchlistPanel::favourites_first_then_everyone_in_code_point_order()
{
    write_known(R"({"Zoe Abel": "BRA", "ana Bento": "", "Émile Cruz": "FRA", "Bruno Dias": "BRA"})");
    m_home->write_store_file(QStringLiteral("watchlist.json"), R"(["Zoe Abel", "Uma Sem Registro"])");
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);

    // Capitals come before small letters and accented letters after both: B is 0x42, a is 0x61, É
    // is 0xC9. The favourites are sorted as well, though the file names Zoe first. Uma, who is in
    // no player record, is still listed, and Zoe does not appear a second time among the others.
    QCOMPARE(lines_of(panel), (QStringList{
                                  QStringLiteral("# MEUS FAVORITOS"),
                                  QStringLiteral("Uma Sem Registro ") + STAR,
                                  QStringLiteral("Zoe Abel ") + STAR,
                                  QStringLiteral("# JOGADORES"),
                                  QStringLiteral("Bruno Dias ") + NO_STAR,
                                  QStringLiteral("ana Bento ") + NO_STAR,
                                  QStringLiteral("Émile Cruz ") + NO_STAR,
                              }));

    QWidget *zoe = row_of(panel, QStringLiteral("Zoe Abel"));
    auto *flag = zoe->findChild<FlagLabel *>();
    QVERIFY(flag);
    QCOMPARE(flag->code(), QStringLiteral("bra"));
    // The cached picture has to be in place without running the event loop.
    QVERIFY(!flag->pixmap().isNull());
    QCOMPARE(zoe->findChild<QPushButton *>(QStringLiteral("WatchlistStarBtn"))->toolTip(),
             QStringLiteral("Remover dos favoritos"));
    QCOMPARE(row_of(panel, QStringLiteral("Bruno Dias"))->findChild<QPushButton *>()->toolTip(),
             QStringLiteral("Adicionar aos favoritos"));

    // Without a code (unknown favourite, or a known player without one) an
    // empty placeholder keeps the names aligned.
    for (const QString &name : {QStringLiteral("Uma Sem Registro"), QStringLiteral("ana Bento")}) {
        QWidget *row = row_of(panel, name);
        QVERIFY(!row->findChild<FlagLabel *>());
        // Children are returned in the order in which they were added to the row, so first() is
        // the widget at the front, where other rows have their flag.
        const QList<QWidget *> children = row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(children.first()->size(), QSize(24, 16));
        QVERIFY(children.first()->objectName().isEmpty());
    }
}

void TestWatchlistPanel::names_beyond_the_basic_plane_sort_by_code_point()
{
    // U+1F3BE is stored as two surrogates (0xD83C 0xDFBE), which sort before
    // U+FB01 as UTF-16 units but after it as code points.
    const QString racket = QString::fromUcs4(U"\U0001F3BE Raquete");
    const QString ligature = QString::fromUcs4(U"\uFB01na Liga");
    make_stores();
    // The map passed here orders its keys by UTF-16 unit, which gives Zara, racket, ligature. The
    // order expected below therefore needs a comparison by code point.
    m_players->merge({{racket, QString()}, {ligature, QString()}, {QStringLiteral("Zara"), QString()}});
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    QCOMPARE(lines_of(panel), (QStringList{QStringLiteral("# JOGADORES"), QStringLiteral("Zara ") + NO_STAR,
                                           ligature + QLatin1Char(' ') + NO_STAR,
                                           racket + QLatin1Char(' ') + NO_STAR}));
}

void TestWatchlistPanel::search_data()
{
    QTest::addColumn<QByteArray>("watchlist");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QByteArray none = "[]";
    const QByteArray one = R"(["Zoe Abel"])";
    // Matching ignores the outer spaces and the case and finds the text anywhere in a name: "an"
    // is in "Ana" and in "Juliana". The label shows the typed text in upper case with its spaces.
    QTest::newRow("spaces around two letters, kept in the label")
        << none << "  an  "
        << QStringList{QStringLiteral("# RESULTADOS PARA \"  AN  \""), QStringLiteral("Ana Lima ") + NO_STAR,
                       QStringLiteral("Juliana Paz ") + NO_STAR};
    QTest::newRow("upper case finds the same")
        << none << "ANA"
        << QStringList{QStringLiteral("# RESULTADOS PARA \"ANA\""), QStringLiteral("Ana Lima ") + NO_STAR,
                       QStringLiteral("Juliana Paz ") + NO_STAR};
    QTest::newRow("accent is matched exactly")
        << none << "é" << QStringList{QStringLiteral("# RESULTADOS PARA \"É\""), QStringLiteral("Émile Cruz ") + NO_STAR};
    // "emile" does not find "Émile". With no favourites either, the list has nothing to show and
    // says so.
    QTest::newRow("no accent folding") << none << "emile" << QStringList{QStringLiteral("= Nenhum resultado.")};
    // A search filters only the other players. As long as there is a favourite the list is not
    // empty, so the message about no results stays away.
    QTest::newRow("favourites stay, no empty state")
        << one << "xyz" << QStringList{QStringLiteral("# MEUS FAVORITOS"), QStringLiteral("Zoe Abel ") + STAR};
    // The name matches, but the player is already listed above, so not even an empty results
    // section appears.
    QTest::newRow("favourites are not results")
        << one << "zoe" << QStringList{QStringLiteral("# MEUS FAVORITOS"), QStringLiteral("Zoe Abel ") + STAR};
    // Only spaces count as no search: the plain section label returns, not one for results.
    QTest::newRow("blank text lists everyone")
        << one << "   "
        << QStringList{QStringLiteral("# MEUS FAVORITOS"), QStringLiteral("Zoe Abel ") + STAR,
                       QStringLiteral("# JOGADORES"), QStringLiteral("Ana Lima ") + NO_STAR,
                       QStringLiteral("Juliana Paz ") + NO_STAR, QStringLiteral("Émile Cruz ") + NO_STAR};
}

void TestWatchlistPanel::search()
{
    QFETCH(QByteArray, watchlist);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    write_known(R"({"Ana Lima": "BRA", "Juliana Paz": "ARG", "Émile Cruz": "FRA", "Zoe Abel": "BRA"})");
    m_home->write_store_file(QStringLiteral("watchlist.json"), watchlist);
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.show();

    auto *search = panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"));
    type_into(search, text);
    // Makes sure that the simulated typing arrived in full, so a wrong list below cannot come from
    // a wrong text.
    QCOMPARE(search->text(), text);
    // Compared right after the last character, without waiting: the list follows the text field
    // directly.
    QCOMPARE(lines_of(panel), lines);
    // The removed rows do go.
    QTRY_COMPARE(panel.findChild<QWidget *>(QStringLiteral("WatchlistList"))->findChildren<QLabel *>(
                      QStringLiteral("WatchlistPlayerName")).size(),
                 row_count(panel));
}

void TestWatchlistPanel::star_moves_a_player_and_writes_the_watchlist()
{
    write_known(R"({"Ana Lima": "BRA", "Juliana Paz": "ARG"})");
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.show();
    // "ana" finds both players, so the moves below are seen while a search is active, and the
    // search has to survive them.
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")), QStringLiteral("ana"));

    QTest::mouseClick(row_of(panel, QStringLiteral("Juliana Paz"))->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(lines_of(panel), (QStringList{QStringLiteral("# MEUS FAVORITOS"), QStringLiteral("Juliana Paz ") + STAR,
                                           QStringLiteral("# RESULTADOS PARA \"ANA\""),
                                           QStringLiteral("Ana Lima ") + NO_STAR}));
    // A new store knows only what was saved, so this proves the click reached the file and not
    // just the store in memory.
    QCOMPARE(WatchlistStore().all(), QSet<QString>{QStringLiteral("Juliana Paz")});
    QVERIFY(m_home->read_store_file(QStringLiteral("watchlist.json")).contains("Juliana Paz"));

    // The row is looked up again because the first click replaced it with one in the favourites.
    QTest::mouseClick(row_of(panel, QStringLiteral("Juliana Paz"))->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(lines_of(panel), (QStringList{QStringLiteral("# RESULTADOS PARA \"ANA\""),
                                           QStringLiteral("Ana Lima ") + NO_STAR,
                                           QStringLiteral("Juliana Paz ") + NO_STAR}));
    // Removing the last favourite is saved too, and its section label has gone from the list
    // above.
    QVERIFY(WatchlistStore().all().isEmpty());
}

void TestWatchlistPanel::update_players_feeds_the_known_players()
{
    write_known(R"({"Ana Lima": "BRA"})");
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.show();
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")), QStringLiteral("a"));

    Match doubles;
    doubles.home_player = player(QStringLiteral("Carla Reis"), QStringLiteral("POR"));
    doubles.away_player = player(QStringLiteral("Dora Maia"));
    doubles.home_partner = player(QStringLiteral("Eva Sol"), QStringLiteral("ESP"));
    // A partner with a code but no name must not become a player with an empty name.
    doubles.away_partner = player(QString(), QStringLiteral("ITA"));
    Match singles;
    singles.home_player = player(QStringLiteral("Carla Reis"), QStringLiteral("BRA"));
    singles.away_player = player(QStringLiteral("Ana Lima"), QString());

    const QMap<QString, QString> players = players_of({doubles, singles});
    // Five names, one of them twice, make four entries. Carla has "POR" in the first match and
    // "BRA" in the second, and the later one counts. Ana keeps an empty code here; holding on to
    // her known one is left to the cache.
    QCOMPARE(players, (QMap<QString, QString>{{QStringLiteral("Carla Reis"), QStringLiteral("BRA")},
                                               {QStringLiteral("Dora Maia"), QString()},
                                               {QStringLiteral("Eva Sol"), QStringLiteral("ESP")},
                                               {QStringLiteral("Ana Lima"), QString()}}));

    panel.update_players({doubles, singles});
    // The known players were saved; an empty code did not erase a known one.
    PlayerCache reread(m_home->path() + QStringLiteral("/no_seed.json"));
    // Read from disk by a second cache, so this sees what was saved. Ana came with an empty code
    // and still has the "BRA" of the file written at the start.
    QCOMPARE(reread.all().value(QStringLiteral("Carla Reis")), QStringLiteral("BRA"));
    QCOMPARE(reread.all().value(QStringLiteral("Ana Lima")), QStringLiteral("BRA"));
    QVERIFY(reread.all().contains(QStringLiteral("Dora Maia")));
    QVERIFY(!reread.all().contains(QString()));
    // Rebuilt for the text still in the field.
    QCOMPARE(lines_of(panel), (QStringList{QStringLiteral("# RESULTADOS PARA \"A\""),
                                           QStringLiteral("Ana Lima ") + NO_STAR,
                                           QStringLiteral("Carla Reis ") + NO_STAR,
                                           QStringLiteral("Dora Maia ") + NO_STAR,
                                           QStringLiteral("Eva Sol ") + NO_STAR}));
}

void TestWatchlistPanel::refresh_of_the_open_panel_remakes_only_changed_rows()
{
    write_known(R"({"Ana Lima": "", "Bia Costa": "BRA", "Dora Maia": "BRA"})");
    m_home->write_store_file(QStringLiteral("watchlist.json"), R"(["Dora Maia"])");
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.show();
    // A QPointer turns null when its widget is deleted, so it can tell a kept row from a replaced
    // one without touching a dead pointer.
    const QPointer<QWidget> ana = row_of(panel, QStringLiteral("Ana Lima"));
    const QPointer<QWidget> bia = row_of(panel, QStringLiteral("Bia Costa"));
    const QPointer<QWidget> dora = row_of(panel, QStringLiteral("Dora Maia"));
    QVERIFY(!ana->findChild<FlagLabel *>());

    // Ana's code becomes known and a new player comes between the others.
    Match match;
    match.home_player = player(QStringLiteral("Ana Lima"), QStringLiteral("BRA"));
    match.away_player = player(QStringLiteral("Bruna Reis"));
    panel.update_players({match});

    // A new panel on the same stores serves as the reference: updating in place must give the same
    // lines, tooltips and flags as building from nothing.
    WatchlistPanel fresh(*m_watchlist, *m_players, *m_flags);
    QCOMPARE(lines_of(panel, true), lines_of(fresh, true));
    QCOMPARE(lines_of(panel), (QStringList{QStringLiteral("# MEUS FAVORITOS"), QStringLiteral("Dora Maia ") + STAR,
                                           QStringLiteral("# JOGADORES"), QStringLiteral("Ana Lima ") + NO_STAR,
                                           QStringLiteral("Bia Costa ") + NO_STAR,
                                           QStringLiteral("Bruna Reis ") + NO_STAR}));
    // The same address means that the row was left alone. Bia and Dora did not change, so only
    // Ana's row, which gains a flag, may be replaced.
    QCOMPARE(row_of(panel, QStringLiteral("Bia Costa")), bia.data());
    QCOMPARE(row_of(panel, QStringLiteral("Dora Maia")), dora.data());
    QVERIFY(row_of(panel, QStringLiteral("Ana Lima")) != ana.data());
    QCOMPARE(row_of(panel, QStringLiteral("Ana Lima"))->findChild<FlagLabel *>()->code(), QStringLiteral("bra"));
    // The old row is hidden at once but deleted later, from the event loop, so this has to wait.
    QTRY_VERIFY(ana.isNull());
}

void TestWatchlistPanel::long_list_is_built_as_it_scrolls()
{
    make_stores();
    QMap<QString, QString> many;
    // Padded to three digits, the names sort as text in the order of their numbers: 007 comes
    // before 010.
    for (int i = 0; i < 250; ++i)
        many.insert(QStringLiteral("Jogadora %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("BRA"));
    m_players->merge(many);
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    // A fixed size keeps the number of rows that fit on the screen well below 250, so there is
    // something left to build.
    panel.resize(500, 400);
    panel.show();
    QCoreApplication::processEvents();

    // A screenful and more at once, not all 250.
    QVERIFY(panel.is_filling());
    // The exact number depends on row heights, so only its bounds are checked: at least
    // FIRST_ROWS, but not the whole list.
    const int first = row_count(panel);
    QVERIFY(first >= WatchlistPanel::FIRST_ROWS && first < 250);
    QScrollBar *bar = panel.findChild<QScrollArea *>(QStringLiteral("WatchlistScroll"))->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);

    for (int guard = 0; panel.is_filling() && guard < 100; ++guard) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    QVERIFY(!panel.is_filling());
    const QStringList lines = lines_of(panel);
    // 250 rows and one section label.
    QCOMPARE(lines.size(), 251);
    QCOMPARE(lines.first(), QStringLiteral("# JOGADORES"));
    for (int i = 0; i < 250; ++i)
        QCOMPARE(lines.at(i + 1), QStringLiteral("Jogadora %1 ").arg(i, 3, 10, QLatin1Char('0')) + NO_STAR);

    // A star deep in the list keeps the rows and the place in view.
    const int value = bar->value();
    QTest::mouseClick(row_of(panel, QStringLiteral("Jogadora 240"))->findChild<QPushButton *>(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!panel.is_filling());
    QCOMPARE(row_count(panel), 250);
    // Index 0 is the new favourites label, so the starred player is the first row below it. The
    // total stays at 250 because the row moved and was not copied.
    QCOMPARE(lines_of(panel).at(1), QStringLiteral("Jogadora 240 ") + STAR);
    // The favourites label now stands above the view, so the value may differ a little, by up to
    // 60.
    QVERIFY(std::abs(bar->value() - value) <= 60);
    // Takes the star away again, so the steps below start without favourites.
    QTest::mouseClick(row_of(panel, QStringLiteral("Jogadora 240"))->findChild<QPushButton *>(), Qt::LeftButton);

    // So does a refresh of the day's players while the panel is open.
    const int before_refresh = bar->value();
    Match match;
    match.home_player = player(QStringLiteral("Jogadora 999"), QStringLiteral("BRA"));
    match.away_player = player(QStringLiteral("Jogadora 998"), QStringLiteral("BRA"));
    panel.update_players({match});
    // The names 998 and 999 sort behind 249, so nothing above the view changes and the scroll
    // value must match exactly. Whether their rows are built yet is left open, hence "at least".
    QVERIFY(row_count(panel) >= 250);
    QCOMPARE(bar->value(), before_refresh);

    // A narrower search starts over from the top.
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")), QStringLiteral("jogadora 24"));
    // Finds 240 to 249, ten players. "Jogadora 024" does not match, because a 0 follows the space.
    QCOMPARE(row_count(panel), 10);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!panel.is_filling());
}

void TestWatchlistPanel::star_after_scrolling_far_data()
{
    QTest::addColumn<QByteArray>("watchlist");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("lands");

    // The last column is where the clicked player must end up: among the favourites, among the
    // others, or "not built" when the place lies below the rows made so far. Player 240 is such a
    // case: as a favourite it has a row at the top, and after the click its place is near the end
    // of the 250.
    QTest::newRow("a result joins the favourites") << QByteArray(R"(["Jogadora 005", "Jogadora 230"])") << QString()
                                                   << QStringLiteral("Jogadora 120") << QStringLiteral("favourites");
    QTest::newRow("the first favourite brings its section")
        << QByteArray("[]") << QString() << QStringLiteral("Jogadora 120") << QStringLiteral("favourites");
    QTest::newRow("the last favourite takes its section along")
        << QByteArray(R"(["Jogadora 120"])") << QString() << QStringLiteral("Jogadora 120")
        << QStringLiteral("others");
    QTest::newRow("a favourite goes back below the rows built")
        << QByteArray(R"(["Jogadora 001", "Jogadora 240"])") << QString() << QStringLiteral("Jogadora 240")
        << QStringLiteral("not built");
    // The outer spaces are ignored, so this search finds everyone, but the list is in its search
    // state, with a label for results.
    QTest::newRow("a result of a search")
        << QByteArray(R"(["Jogadora 005"])") << QStringLiteral(" Jogadora ") << QStringLiteral("Jogadora 110")
        << QStringLiteral("favourites");
}

void TestWatchlistPanel::star_after_scrolling_far()
{
    QFETCH(QByteArray, watchlist);
    QFETCH(QString, search);
    QFETCH(QString, clicked);
    QFETCH(QString, lands);

    m_home->write_store_file(QStringLiteral("watchlist.json"), watchlist);
    make_stores();
    QMap<QString, QString> many;
    // Each seventh player has no code, so rows with a flag and rows with a placeholder are mixed,
    // and the detailed comparison below covers both.
    for (int i = 0; i < 250; ++i)
        many.insert(QStringLiteral("Jogadora %1").arg(i, 3, 10, QLatin1Char('0')),
                    i % 7 == 0 ? QString() : QStringLiteral("BRA"));
    m_players->merge(many);
    // Taken before the click, since the store is changed by it.
    const bool was_favourite = m_watchlist->all().contains(clicked);

    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.resize(500, 400);
    panel.show();
    type_into(panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")), search);
    QCoreApplication::processEvents();
    // Stops at 100 or more of the 250 rows. The checks that follow make sure that rows are still
    // missing and that the view is far from the top; otherwise keeping the position would prove
    // little.
    scroll_until(panel, 100);
    // Far down, with rows still to be built below.
    QVERIFY(panel.is_filling());
    QScrollBar *bar = panel.findChild<QScrollArea *>(QStringLiteral("WatchlistScroll"))->verticalScrollBar();
    const int value = bar->value();
    QVERIFY(value > 1000);
    const int rows = row_count(panel);

    // The key holds the name and the star, so it is unique, and the clicked player's new line is
    // not found in it: "Jogadora 120" returns with the other star.
    QMap<QString, QPointer<QWidget>> before;
    for (const Line &line : widgets_of(panel))
        before.insert(line.text, line.widget);
    const QPointer<QWidget> old_row = row_of(panel, clicked);
    QVERIFY(old_row);
    QTest::mouseClick(old_row->findChild<QPushButton *>(QStringLiteral("WatchlistStarBtn")), Qt::LeftButton);
    QCOMPARE(m_watchlist->all().contains(clicked), !was_favourite);
    // The old row has to disappear at once, though it is deleted only later. Its replacement is
    // another widget, or there is none if the new place is not built.
    QVERIFY(!old_row->isVisibleTo(&panel));
    QVERIFY(row_of(panel, clicked) != old_row.data());

    // What a new panel shows for the same stores, as far down.
    WatchlistPanel fresh(*m_watchlist, *m_players, *m_flags);
    fresh.resize(500, 400);
    fresh.show();
    type_into(fresh.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")), search);
    // More than the 250 players, so this builds the reference panel to its end.
    scroll_until(fresh, 1000);
    const QStringList lines = lines_of(panel, true);
    // The number of rows built stays the same. If the clicked player drops below them, the next
    // row in order fills the gap.
    QCOMPARE(row_count(panel), rows);
    // The panel is only partly built, so it is compared with the beginning of the complete list,
    // as many lines as it has.
    QCOMPARE(lines, lines_of(fresh, true).mid(0, lines.size()));

    // The player changed section at once; the view stayed where it was.
    QString section = QStringLiteral("not built");
    QString current;
    for (const QString &line : lines) {
        // Follows the last label seen, so a row belongs to the section above it. A results label
        // counts as "others". If the player's line never comes up, "not built" remains.
        if (line.startsWith(QLatin1Char('#')))
            current = line == QLatin1String("# MEUS FAVORITOS") ? QStringLiteral("favourites") : QStringLiteral("others");
        else if (line.startsWith(clicked + QLatin1Char(' ')))
            section = current;
    }
    QCOMPARE(section, lands);
    QCOMPARE(bar->value(), value);

    // Only the clicked player's row and a section label coming or going are
    // new above the last row built before (the rows below it make up the
    // count); every line shown before and still shown is the same widget.
    QCoreApplication::processEvents();
    const QList<Line> after = widgets_of(panel);
    // Finds the last line that was there before. New lines are allowed below it, where rows were
    // added to keep the count; above it only the clicked player and a label may be new.
    qsizetype last_kept = -1;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (before.contains(after.at(i).text))
            last_kept = i;
    }
    int kept = 0;
    int top = -1;
    const QWidget *list = panel.findChild<QWidget *>(QStringLiteral("WatchlistList"));
    for (qsizetype i = 0; i < after.size(); ++i) {
        const Line &line = after.at(i);
        if (before.contains(line.text)) {
            // The same text must also be the same widget, so a row that was rebuilt with equal
            // content fails here.
            QCOMPARE(line.widget, before.value(line.text).data());
            ++kept;
        } else {
            QVERIFY2(line.text.startsWith(clicked + QLatin1Char(' ')) || line.text.startsWith(QLatin1Char('#'))
                         || i > last_kept,
                     qPrintable(line.text));
        }
        // Laid out one below the other.
        const int y = line.widget->mapTo(list, QPoint()).y();
        QVERIFY2(y >= top, qPrintable(line.text));
        top = y + line.widget->height();
    }
    // Apart from the clicked player, each row shown before the click has to survive.
    QVERIFY(kept >= rows - 1);

    // The old row goes, and nothing else is left behind in the list.
    QTRY_VERIFY(old_row.isNull());
    // A hidden widget still in the tree would be a leftover, such as an emptied block or a removed
    // label. Deletion takes a turn of the event loop, so this waits as well.
    QTRY_VERIFY(std::ranges::all_of(list->findChildren<QWidget *>(),
                                    [list](const QWidget *w) { return w->isVisibleTo(list); }));
}

void TestWatchlistPanel::hidden_panel_shows_new_players_when_shown()
{
    write_known(R"({"Ana Lima": "BRA"})");
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    // Showing it once first gives the panel rows from the old data, so the later show has to bring
    // them up to date and not merely build them for the first time.
    panel.show();
    panel.hide();

    // A refresh while the panel is closed; its rows follow when it opens.
    Match match;
    match.home_player = player(QStringLiteral("Bia Costa"), QStringLiteral("BRA"));
    match.away_player = player(QStringLiteral("Ana Lima"), QStringLiteral("BRA"));
    panel.update_players({match});
    // The store takes in the new player at once, even while the panel is hidden; only the rows may
    // wait.
    QVERIFY(m_players->all().contains(QStringLiteral("Bia Costa")));
    panel.show();
    const QStringList lines = lines_of(panel);
    QVERIFY2(lines.contains(QStringLiteral("Bia Costa ") + NO_STAR), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(QStringLiteral("Ana Lima ") + NO_STAR));
}

void TestWatchlistPanel::close_button_emits_closed()
{
    make_stores();
    WatchlistPanel panel(*m_watchlist, *m_players, *m_flags);
    panel.show();
    // Connected before the click, so that the count covers it. One click has to give exactly one
    // signal.
    QSignalSpy closed(&panel, &WatchlistPanel::closed);
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("HeaderBtn")), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
}

QTEST_MAIN(TestWatchlistPanel)
#include "test_watchlist_panel.moc"
