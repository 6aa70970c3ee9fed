#include "ui/match_card.h"

#include "api/scores365.h"
#include "core/watchlist.h"
#include "ui/elided_label.h"
#include "ui/flag_label.h"
#include "ui/service_terms.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

const QString HOME = QStringLiteral("home");
const QString AWAY = QStringLiteral("away");
const QString STAR_ON = QStringLiteral("★");
const QString STAR_OFF = QStringLiteral("☆");
const QString TIP_ON = QStringLiteral("Remover dos favoritos");
const QString TIP_OFF = QStringLiteral("Adicionar aos favoritos");

constexpr int LIVE_SCORE_WIDTH = 174;
constexpr int SCORE_WIDTH = 110;
constexpr int SEED_WIDTH = 34;
// A match has at most five sets; a longer list from a service shows its
// first five, so an answer cannot make a card build a label per entry.
constexpr qsizetype MAX_SETS_SHOWN = 5;

// A label with a text, an object name and dynamic boolean properties. The
// text is shown as it is: names, rounds and courts come from the scoreboard,
// and markup in them must not be read (an image tag would open the file it
// names).
QLabel *_label(QWidget *parent, const QString &text, const QString &object_name,
               std::initializer_list<std::pair<const char *, bool>> properties = {})
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(object_name);
    for (const auto &[name, value] : properties)
        label->setProperty(name, value);
    return label;
}

// An empty slot of a row, where a widget of w x h would stand if it had
// something to show. A spacer rather than a blank widget: each styled widget
// costs the style sheet about 11 kB of its own data. A row puts its spacing
// after each widget but not after a spacer, so the slot takes that spacing
// into its width: everything after it sits where it would after the widget,
// and the columns of the two rows line up.
void add_blank(QHBoxLayout *row, int w, int h)
{
    row->addItem(new QSpacerItem(w + row->spacing(), h, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// The scores of a row, flush right in a box of the given width: a spacer
// before them fills the rest. Nothing (and the layout deleted) when it holds
// no score.
QHBoxLayout *flush_right(QHBoxLayout *scores, int width)
{
    if (scores->isEmpty()) {
        delete scores;
        return nullptr;
    }
    int used = 0;
    for (int i = 0; i < scores->count(); ++i)
        used += scores->itemAt(i)->widget()->minimumWidth() + (i > 0 ? scores->spacing() : 0);
    scores->insertItem(0, new QSpacerItem(std::max(0, width - used), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    return scores;
}

// Makes the property selectors take effect. A widget not polished yet needs
// nothing: its first polish reads the properties as they are.
void repolish(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QString display_name(const Player &player)
{
    return player.short_name.isEmpty() ? player.name : player.short_name;
}

// What lies under a live card's dot and server ball: the list's background,
// and over it the live card's (the live rule wins over the hover rule, so it
// stays the same under the pointer).
const QStringList LIVE_CARD_BACKDROP{QStringLiteral("QScrollArea"),
                                     QStringLiteral(R"(QFrame#MatchCard[live="true"])")};

bool has_winner(const Match &m)
{
    return m.winner_code.has_value() && !m.winner_code->isEmpty();
}

// Finished with a winner: the other side's names and sets may be marked lost.
bool shows_losses(const Match &m)
{
    return (m.status == MatchStatus::FINISHED || m.status == MatchStatus::RETIRED) && has_winner(m);
}

} // namespace

MatchCard::MatchCard(const Match &match, FlagCache &flag_cache, WatchlistStore *watchlist,
                     const QString &category_color, QWidget *parent)
    : QFrame(parent)
    , m_match(match)
    , m_flag_cache(flag_cache)
    , m_watchlist(watchlist)
    , m_stripe_color(category_color)
{
    setObjectName(QStringLiteral("MatchCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor color(category_color);
    if (!category_color.isEmpty() && color.isValid())
        m_category_color = color;
    _build();
}

void MatchCard::_build()
{
    setProperty("live", m_match.status == MatchStatus::LIVE);
    repolish(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 7, 14, 7);
    root->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    QStringList parts;
    if (!m_match.round_name.isEmpty())
        parts << shown_term(m_match.round_name);
    if (m_match.court && !m_match.court->isEmpty())
        parts << *m_match.court;
    const QString header_text =
        parts.isEmpty() ? m_match.tournament.name : parts.join(QStringLiteral("  ·  "));
    auto *header_label = new ElidedLabel(header_text, this);
    header_label->setObjectName(QStringLiteral("CardHeader"));
    header_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header->addWidget(header_label);
    header->addStretch();
    header->addLayout(_status_badge());
    root->addLayout(header);

    root->addLayout(_player_row(m_match.home_player, m_match.home_partner, HOME));
    root->addLayout(_player_row(m_match.away_player, m_match.away_partner, AWAY));
}

QHBoxLayout *MatchCard::_status_badge()
{
    // A layout, not a widget: nothing of the badge lies under the live dot.
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QString finished = QStringLiteral("FinishedBadge");
    const QString scheduled = QStringLiteral("ScheduledBadge");
    switch (m_match.status) {
    case MatchStatus::LIVE: {
        auto *dot = new match_card::LiveDot(this);
        dot->set_backdrop(LIVE_CARD_BACKDROP);
        layout->addWidget(dot);
        const QString period = shown_term(m_match.live_period.value_or(QString()));
        layout->addWidget(
            _label(this, period.isEmpty() ? QStringLiteral("Ao vivo") : period, QStringLiteral("LiveBadge")));
        break;
    }
    case MatchStatus::FINISHED:
        layout->addWidget(_label(this, QStringLiteral("Concluído"), finished));
        break;
    case MatchStatus::SCHEDULED:
        layout->addWidget(_label(this, _format_time(m_match.scheduled_time_utc), scheduled));
        break;
    case MatchStatus::POSTPONED:
        layout->addWidget(_label(this, QStringLiteral("Adiado"), scheduled));
        break;
    case MatchStatus::SUSPENDED:
        layout->addWidget(_label(this, QStringLiteral("Suspenso"), scheduled));
        break;
    case MatchStatus::RETIRED:
        layout->addWidget(_label(this, QStringLiteral("Ret."), finished));
        break;
    case MatchStatus::WALKOVER:
        layout->addWidget(_label(this, QStringLiteral("W.O."), finished));
        break;
    case MatchStatus::CANCELLED:
        break;
    }
    return layout;
}

QHBoxLayout *MatchCard::_player_row(const Player &player, const std::optional<Player> &partner,
                                    const QString &side)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);

    const bool live = m_match.status == MatchStatus::LIVE;
    if (live && m_match.current_server == side) {
        auto *ball = new match_card::BouncingBall(this);
        ball->set_backdrop(LIVE_CARD_BACKDROP);
        row->addWidget(ball);
    } else {
        add_blank(row, 14, 16);
    }

    if (!player.country_code.isEmpty())
        row->addWidget(new FlagLabel(player.country_code, m_flag_cache, this));
    else
        add_blank(row, 24, 16);

    QString name = display_name(player);
    if (partner)
        name += QStringLiteral(" / ") + display_name(*partner);
    if (m_match.retired_code == side)
        name += QStringLiteral(" (Ret.)");
    // Long names give way to the seed, the star and the scores.
    auto *name_label = new ElidedLabel(name, this);
    name_label->setObjectName(QStringLiteral("PlayerName"));
    if (m_match.winner_code == side)
        name_label->setProperty("winner", true);
    else if (shows_losses(m_match))
        name_label->setProperty("loser", true);
    name_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(name_label);

    // Without a seed the column stays, empty.
    if (player.seed && *player.seed != 0) {
        QLabel *seed = _label(this, QStringLiteral("(%1)").arg(*player.seed), QStringLiteral("SeedLabel"));
        seed->setFixedWidth(SEED_WIDTH);
        seed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(seed);
    } else {
        add_blank(row, SEED_WIDTH, 0);
    }

    if (m_watchlist) {
        auto *star = new QPushButton(this);
        star->setObjectName(QStringLiteral("FavoriteBtn"));
        star->setFixedSize(20, 20);
        star->setCursor(Qt::PointingHandCursor);
        const bool watched = m_watchlist->contains(player.name);
        star->setText(watched ? STAR_ON : STAR_OFF);
        star->setToolTip(watched ? TIP_ON : TIP_OFF);
        // A favourite's star is lit; a dim filled star next to a dim empty
        // one hardly tells them apart.
        star->setProperty("favourite", watched);
        const qsizetype index = m_stars.size();
        connect(star, &QPushButton::clicked, this, [this, index] { _toggle(index); });
        m_stars.append({star, player.name, watched});
        row->addWidget(star);
    } else {
        add_blank(row, 20, 20);
    }

    row->addStretch();
    const int score_width = live ? LIVE_SCORE_WIDTH : SCORE_WIDTH;
    if (QHBoxLayout *scores = _score_box(side, score_width))
        row->addLayout(scores);
    else
        add_blank(row, score_width, 0);
    return row;
}

QHBoxLayout *MatchCard::_score_box(const QString &side, int width)
{
    const bool home = side == HOME;
    const bool live = m_match.status == MatchStatus::LIVE;
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    const bool losses = shows_losses(m_match);
    for (const SetScore &set : m_match.sets.first(std::min(m_match.sets.size(), MAX_SETS_SHOWN))) {
        const int mine = home ? set.home : set.away;
        const int theirs = home ? set.away : set.home;
        const bool won = mine > theirs;
        QLabel *label = _label(this, QString::number(mine), QStringLiteral("SetScore"),
                               {{"winner", won}, {"loser", !won && losses}});
        label->setFixedWidth(20);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    if (!live)
        return flush_right(layout, width);
    const bool serving = m_match.current_server == side;
    if (m_match.current_set_home) {
        const std::optional<int> games = home ? m_match.current_set_home : m_match.current_set_away;
        QLabel *label = _label(this, games ? QString::number(*games) : QString(),
                               QStringLiteral("CurrentSetBox"), {{"serving", serving}});
        label->setFixedSize(28, 20);
        label->setAlignment(Qt::AlignCenter);
        repolish(label);
        layout->addWidget(label);
    }
    if (m_match.current_game_home || m_match.current_game_away) {
        const std::optional<int> points = home ? m_match.current_game_home : m_match.current_game_away;
        QLabel *label = _label(this, point_display(points, m_match.is_tiebreak), QStringLiteral("GamePointBox"),
                               {{"serving", serving}});
        label->setFixedSize(32, 20);
        label->setAlignment(Qt::AlignCenter);
        repolish(label);
        layout->addWidget(label);
    }
    return flush_right(layout, width);
}

bool MatchCard::shows_watchlist(const WatchlistStore *watchlist) const
{
    if (watchlist != m_watchlist)
        return false;
    for (const Star &star : m_stars) {
        if (star.on != watchlist->contains(star.name))
            return false;
    }
    return true;
}

void MatchCard::_toggle(qsizetype index)
{
    if (!m_watchlist)
        return;
    Star &star = m_stars[index];
    const bool watched = m_watchlist->contains(star.name);
    if (watched)
        m_watchlist->remove(star.name);
    else
        m_watchlist->add(star.name);
    star.on = !watched;
    star.button->setText(star.on ? STAR_ON : STAR_OFF);
    star.button->setToolTip(star.on ? TIP_ON : TIP_OFF);
    star.button->setProperty("favourite", star.on);
    repolish(star.button);
}

void MatchCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_category_color)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(*m_category_color, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(1, 9), QPointF(1, height() - 9));
}

QString MatchCard::_format_time(const std::optional<QString> &iso_utc)
{
    const QString dash = QStringLiteral("–");
    if (!iso_utc || iso_utc->trimmed().isEmpty())
        return dash;
    const QDateTime shown = match_time_at_display_offset(*iso_utc);
    if (!shown.isValid())
        return dash;
    return shown.toString(QStringLiteral("HH:mm"));
}

// ---------------------------------------------------------------------------
// Animated bits

namespace match_card {

void PausingWidget::set_animation(LoopAnimation *animation)
{
    m_animation = animation;
    m_animation->start();
    if (!isVisible())
        m_animation->pause();
}

void PausingWidget::showEvent(QShowEvent *event)
{
    FigureWidget::showEvent(event);
    if (m_animation && m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
}

void PausingWidget::hideEvent(QHideEvent *event)
{
    FigureWidget::hideEvent(event);
    if (m_animation && m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
}

LiveDot::LiveDot(QWidget *parent)
    : PausingWidget(parent)
{
    setFixedSize(8, 8);
    set_animation(new LoopAnimation(this, "dot_opacity", {{1.0, 0.2, 900, QEasingCurve::InOutSine}}));
}

void LiveDot::set_dot_opacity(qreal value)
{
    m_dot_opacity = value;
    update_figure();
}

void LiveDot::paint_figure(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = QColor::fromRgb(0xE94560); // the accent
    color.setAlphaF(static_cast<float>(qBound(0.0, m_dot_opacity, 1.0)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(0, 0, 8, 8);
}

BouncingBall::BouncingBall(QWidget *parent)
    : PausingWidget(parent)
{
    setFixedSize(14, 16);
    set_animation(new LoopAnimation(this, "ball_y",
                                    {{0.0, 5.0, 320, QEasingCurve::InQuad}, {5.0, 0.0, 320, QEasingCurve::OutQuad}}));
}

void BouncingBall::set_ball_y(qreal value)
{
    m_ball_y = value;
    // The ball is drawn at whole pixels.
    if (static_cast<int>(value) != m_painted_y) {
        m_painted_y = static_cast<int>(value);
        update_figure();
    }
}

void BouncingBall::paint_figure(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(0xCCE03A)); // a tennis ball's yellow
    painter.drawEllipse(2, m_painted_y, 10, 10);
}

} // namespace match_card
