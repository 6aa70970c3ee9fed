/*
 * Shows one match at a time on a single line and moves through the list by timer or by the two
 * arrow buttons. A step stores the wanted index in m_pending and starts the fade-out; when that
 * finishes, _switch makes it the current index, fills the labels and starts the fade-in, whose end
 * turns the opacity effect off again. New matches cancel a fade under way and refill the line
 * directly. The ball beside the serving side bounces by an animation of its own, which pauses
 * while the ball is hidden.
 */
#include "ui/live_ticker.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace live_ticker {

namespace {

// The time for one direction; down and up together take twice as long.
constexpr int BOUNCE_MS = 300;
constexpr QRgb BALL_RGB = 0xCCE03A;
// An entity, so it works just in the labels set to rich text.
const QString THIN_SPACE = QStringLiteral("&thinsp;");
const QString MUTED_OPEN = QStringLiteral("<font color=\"#6A7A8C\">");
const QString MUTED_CLOSE = QStringLiteral("</font>");
// The balls lie on the ticker's background, which lies on the window's.
const QStringList BALL_BACKDROP{QStringLiteral("QWidget#PopupWindow"), QStringLiteral("QWidget#LiveTicker")};

// Empty parts are skipped, so a trailing or doubled space does not yield an empty word. A name
// without words gives an empty string.
QString last_word(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

// The current game always shows a score: points that are not known appear as 0, where _game_str
// would leave them empty.
QString points_text(const Match &match, const std::optional<int> &points)
{
    const QString text = _game_str(points, match.is_tiebreak);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

BouncingBall::BouncingBall(QWidget *parent)
    : FigureWidget(parent)
{
    // The ball is 10 pixels across, drawn from x = 1, and drops by up to 4, so it needs 10 + 4 =
    // 14 pixels of height and has one to spare on either side.
    setFixedSize(12, 14);
    m_group = new LoopAnimation(this, "ball_y",
                                {{0.0, 4.0, BOUNCE_MS, QEasingCurve::InQuad}, {4.0, 0.0, BOUNCE_MS, QEasingCurve::OutQuad}});
}

// Runs on each animation step, but repaints just when the whole pixel changes: 1.2 to 1.9 draws
// nothing, 1.9 to 2.1 does. The truncation has to match the one in paint_figure.
void BouncingBall::set_ball_y(double value)
{
    // The ball is drawn at whole pixels.
    const bool moved = static_cast<int>(value) != static_cast<int>(m_ball_y);
    m_ball_y = value;
    if (moved)
        update_figure();
}

// Called on each refresh of the line, so switching on a ball that is already bouncing must not
// restart it. Switching off also puts the ball back at the top, ready for the next start.
void BouncingBall::set_active(bool active)
{
    m_active = active;
    if (active) {
        // A bounce that already runs carries on; a hidden ball starts when shown.
        if (isVisible() && m_group->state() != QAbstractAnimation::Running) {
            if (m_group->state() == QAbstractAnimation::Paused)
                m_group->resume();
            else
                m_group->start();
        }
    } else {
        m_group->stop();
        m_ball_y = 0.0;
    }
    update();
}

void BouncingBall::paint_figure(QPainter &painter)
{
    if (!m_active)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(BALL_RGB));
    painter.drawEllipse(1, static_cast<int>(m_ball_y), 10, 10);
}

// A ball hidden in mid-bounce resumes from there; one activated while hidden has not started yet
// and does so here.
void BouncingBall::showEvent(QShowEvent *event)
{
    FigureWidget::showEvent(event);
    if (!m_active)
        return;
    if (m_group->state() == QAbstractAnimation::Paused)
        m_group->resume();
    else if (m_group->state() == QAbstractAnimation::Stopped)
        m_group->start();
}

// Paused rather than stopped, so that no animation runs out of sight and the position is kept for
// showEvent.
void BouncingBall::hideEvent(QHideEvent *event)
{
    FigureWidget::hideEvent(event);
    if (m_group->state() == QAbstractAnimation::Running)
        m_group->pause();
}

// Doubles pairs are cut to the last word of each name, joined by a slash, so that both fit on the
// line.
QString _player_label(const Player &player, const std::optional<Player> &partner)
{
    if (!partner)
        return player.short_name;
    return last_word(player.name) + QLatin1Char('/') + last_word(partner->name);
}

// The away side is reversed to mirror the home side around the separator, with the latest set
// nearest the middle. For sets of 6-4 and 3-6, home reads 6 3 and away reads 6 4. The games of a
// set's winner are bold; on equal games both sides are muted. A side other than "home" counts as
// away.
QString _completed_sets_html(const Match &match, const QString &side)
{
    const bool home = side == QLatin1String("home");
    QStringList parts;
    parts.reserve(match.sets.size());
    for (const SetScore &set : match.sets) {
        const int mine = home ? set.home : set.away;
        const int theirs = home ? set.away : set.home;
        const QString games = QString::number(mine);
        parts.append(mine > theirs ? QStringLiteral("<b>") + games + QStringLiteral("</b>")
                                   : MUTED_OPEN + games + MUTED_CLOSE);
    }
    if (!home)
        std::reverse(parts.begin(), parts.end());
    return parts.join(THIN_SPACE);
}

// In an ordinary game 50 stands for advantage; in a tie-break it is a plain count and stays a
// number.
QString _game_str(std::optional<int> value, bool is_tiebreak)
{
    if (!value)
        return QString();
    if (!is_tiebreak && *value == 50)
        return QStringLiteral("Ad");
    return QString::number(*value);
}

// The games of the current set come first and the points last, next to the separator;
// _away_cur_html has the opposite order for the same reason.
QString _home_cur_html(const Match &match)
{
    return MUTED_OPEN + QString::number(match.current_set_home.value_or(0)) + MUTED_CLOSE + THIN_SPACE
           + QStringLiteral("<b>[") + points_text(match, match.current_game_home) + QStringLiteral("]</b>");
}

QString _away_cur_html(const Match &match)
{
    return QStringLiteral("<b>[") + points_text(match, match.current_game_away) + QStringLiteral("]</b>")
           + THIN_SPACE + MUTED_OPEN + QString::number(match.current_set_away.value_or(0)) + MUTED_CLOSE;
}

} // namespace live_ticker

using namespace live_ticker;

namespace {

// The format is fixed rather than detected: names and tournaments are plain text, so markup
// characters in them show as they are, while the score labels need their tags read.
QLabel *ticker_label(const QString &object_name, Qt::TextFormat format, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setTextFormat(format);
    return label;
}

} // namespace

LiveTicker::LiveTicker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LiveTicker"));
    // A plain QWidget subclass does not paint its style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(TICKER_H);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 0, 2, 0);
    outer->setSpacing(0);

    const auto nav_button = [this](const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("TickerNavBtn"));
        button->setFixedSize(18, TICKER_H);
        button->setCursor(Qt::PointingHandCursor);
        // _update_content shows the buttons once there is more than one match.
        button->hide();
        return button;
    };
    m_prev = nav_button(QStringLiteral("\u2039"));
    connect(m_prev, &QPushButton::clicked, this, [this] { _step(-1); });
    m_next = nav_button(QStringLiteral("\u203A"));
    connect(m_next, &QPushButton::clicked, this, [this] { _step(1); });

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(1);
    m_tournament = ticker_label(QStringLiteral("TickerTournament"), Qt::PlainText, content);
    m_tournament->setAlignment(Qt::AlignCenter);
    column->addWidget(m_tournament);

    auto *score_row = new QHBoxLayout();
    score_row->setContentsMargins(0, 0, 0, 0);
    score_row->setSpacing(5);
    m_home_ball = new BouncingBall(content);
    m_home_name = ticker_label(QStringLiteral("TickerName"), Qt::PlainText, content);
    m_home_sets = ticker_label(QStringLiteral("TickerScore"), Qt::RichText, content);
    m_home_cur = ticker_label(QStringLiteral("TickerCur"), Qt::RichText, content);
    auto *separator = ticker_label(QStringLiteral("TickerSep"), Qt::PlainText, content);
    separator->setText(QStringLiteral("|"));
    m_away_cur = ticker_label(QStringLiteral("TickerCur"), Qt::RichText, content);
    m_away_sets = ticker_label(QStringLiteral("TickerScore"), Qt::RichText, content);
    m_away_name = ticker_label(QStringLiteral("TickerName"), Qt::PlainText, content);
    m_away_ball = new BouncingBall(content);
    score_row->addStretch();
    // The order on the line, mirrored around the separator.
    for (QWidget *w : std::initializer_list<QWidget *>{m_home_ball, m_home_name, m_home_sets, m_home_cur, separator,
                                                       m_away_cur, m_away_sets, m_away_name, m_away_ball})
        score_row->addWidget(w);
    score_row->addStretch();
    column->addLayout(score_row);

    outer->addWidget(m_prev);
    outer->addWidget(content, 1);
    outer->addWidget(m_next);

    m_effect = new QGraphicsOpacityEffect(content);
    m_effect->setOpacity(1.0);
    content->setGraphicsEffect(m_effect);
    // Needs the effect and both balls, so it comes after they are created.
    _set_fading(false);
    m_fade_out = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade_out->setObjectName(QStringLiteral("TickerFadeOut"));
    m_fade_out->setStartValue(1.0);
    m_fade_out->setEndValue(0.0);
    m_fade_out->setDuration(TICKER_FADE_MS);
    // The signal comes when the fade runs to its end, not when stop() cuts it short; set_matches
    // relies on that to drop a step.
    connect(m_fade_out, &QPropertyAnimation::finished, this, &LiveTicker::_switch);
    m_fade_in = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade_in->setObjectName(QStringLiteral("TickerFadeIn"));
    m_fade_in->setStartValue(0.0);
    m_fade_in->setEndValue(1.0);
    m_fade_in->setDuration(TICKER_FADE_MS);
    connect(m_fade_in, &QPropertyAnimation::finished, this, [this] { _set_fading(false); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TickerAutoAdvance"));
    m_timer->setInterval(AUTO_MS);
    connect(m_timer, &QTimer::timeout, this, &LiveTicker::_auto_advance);

    hide();
}

void LiveTicker::set_timings(int auto_ms, int fade_ms)
{
    // A whole change takes twice fade_ms, once out and once in.
    m_timer->setInterval(auto_ms);
    m_fade_out->setDuration(fade_ms);
    m_fade_in->setDuration(fade_ms);
}

void LiveTicker::set_matches(const MatchList &matches)
{
    const bool had = has_matches();
    m_matches = matches;
    // The position is kept, not the match. If the list shrinks from five to three while the fifth
    // is shown, the ticker goes back to the first.
    if (m_index >= m_matches.size())
        m_index = 0;

    // A step that a running fade-out had begun is dropped.
    m_fade_out->stop();
    m_fade_in->stop();
    m_effect->setOpacity(1.0);
    // Stopping a fade early skips its finished handler, so the opacity and the effect are reset by
    // hand.
    _set_fading(false);

    if (has_matches()) {
        _update_content();
        // A pause set by an arrow button outlasts refreshes and ends just here, when matches
        // appear after there were none.
        if (!had)
            _user_paused = false;
        // A timer already running is left alone, since restarting it on each refresh would keep
        // putting off the next step.
        if (!m_timer->isActive() && !_user_paused)
            m_timer->start();
    } else {
        m_timer->stop();
    }
    if (had != has_matches())
        emit height_changed();
}

void LiveTicker::_auto_advance()
{
    if (!has_matches())
        return;
    m_pending = (m_index + 1) % m_matches.size();
    // Out of sight (the window expanded or hidden in the tray) the step
    // needs no fades: they would only run Qt's animation timer for nothing.
    if (!isVisible() && m_fade_out->state() != QAbstractAnimation::Running) {
        m_index = m_pending;
        _update_content();
        return;
    }
    _start_fade();
}

// Counts from the match shown, not from m_pending, so two quick clicks during one fade-out move by
// one. In C++ the remainder of a negative number is negative: from index 0 of 3, a step back gives
// -1, plus 3 is 2. The second remainder brings a forward step back into range.
void LiveTicker::_step(int delta)
{
    if (!has_matches())
        return;
    _user_paused = true;
    m_timer->stop();
    const qsizetype count = m_matches.size();
    m_pending = ((m_index + delta) % count + count) % count;
    _start_fade();
}

void LiveTicker::_start_fade()
{
    // The fade already running will pick up the new m_pending when it ends, so it need not start
    // over.
    if (m_fade_out->state() == QAbstractAnimation::Running)
        return;
    // The fade-out starts from full opacity; a fade-in still running would
    // pull the other way.
    m_fade_in->stop();
    _set_fading(true);
    m_fade_out->start();
}

void LiveTicker::_set_fading(bool fading)
{
    // Only on during a fade: an enabled effect renders the whole line into a
    // pixmap again for every frame of the bouncing ball. The effect draws
    // that pixmap faded over what lies under the line, so meanwhile the balls
    // must let it be painted: opaque, they would leave their squares for the
    // effect to fade over nothing.
    m_effect->setEnabled(fading);
    for (BouncingBall *ball : {m_home_ball, m_away_ball})
        ball->set_backdrop(fading ? QStringList() : BALL_BACKDROP);
}

void LiveTicker::_switch()
{
    if (!has_matches())
        return;
    // The labels change while the line is fully transparent, between the two fades.
    m_index = m_pending % m_matches.size();
    _update_content();
    m_fade_in->start();
}

// Needs a list that is not empty and a valid m_index; the callers check has_matches first.
void LiveTicker::_update_content()
{
    const Match &match = m_matches.at(m_index);
    m_tournament->setText(match.tournament.name);
    m_home_name->setText(_player_label(match.home_player, match.home_partner));
    m_away_name->setText(_player_label(match.away_player, match.away_partner));
    m_home_sets->setText(_completed_sets_html(match, QStringLiteral("home")));
    m_away_sets->setText(_completed_sets_html(match, QStringLiteral("away")));
    m_home_cur->setText(_home_cur_html(match));
    m_away_cur->setText(_away_cur_html(match));
    // When neither side is named as serving, both balls stop and are not drawn.
    m_home_ball->set_active(match.current_server == QStringLiteral("home"));
    m_away_ball->set_active(match.current_server == QStringLiteral("away"));
    const bool several = m_matches.size() > 1;
    m_prev->setVisible(several);
    m_next->setVisible(several);
}

// Stops the timer alone; a fade already under way runs to its end.
void LiveTicker::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_timer->stop();
}

// Begins a full interval again, unless an arrow button has paused the ticker.
void LiveTicker::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (has_matches() && !_user_paused)
        m_timer->start();
}
