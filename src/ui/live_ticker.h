#pragma once

#include "api/models.h"
#include "ui/animated_widgets.h"

#include <QString>
#include <QWidget>

#include <optional>

class QEnterEvent;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

inline constexpr int TICKER_H = 46;
inline constexpr int AUTO_MS = 5000;
inline constexpr int TICKER_FADE_MS = 110;

namespace live_ticker {

// The server ball beside a side's name: bounces while active, paints
// nothing otherwise. Its loop pauses while the ball is hidden.
class BouncingBall final : public FigureWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BouncingBall)
    Q_PROPERTY(double ball_y READ ball_y WRITE set_ball_y)

public:
    explicit BouncingBall(QWidget *parent = nullptr);

    double ball_y() const { return m_ball_y; }
    void set_ball_y(double value);
    bool is_active() const { return m_active; }
    void set_active(bool active);
    LoopAnimation *animation() const { return m_group; }

protected:
    void paint_figure(QPainter &painter) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_ball_y = 0.0;
    bool m_active = false;
    LoopAnimation *m_group = nullptr;
};

// The texts of one line of the ticker, pure so they can be checked alone.

// Short name of a singles player; for a doubles side the family names
// (last words) of both, joined by "/".
QString _player_label(const Player &player, const std::optional<Player> &partner);
// A side's completed sets: home oldest first, away newest first, each bold
// when the side won it and muted otherwise, joined by thin spaces.
QString _completed_sets_html(const Match &match, const QString &side);
// Points of the current game: empty when absent, the count in a tie-break,
// "Ad" for 50.
QString _game_str(std::optional<int> value, bool is_tiebreak);
QString _home_cur_html(const Match &match);
QString _away_cur_html(const Match &match);

} // namespace live_ticker

// The strip under the header that shows one live match at a time, fading to
// the next every few seconds, with buttons to step by hand. Pointing at it
// holds it still; stepping by hand turns the automatic advance off until
// the list has been empty once.
class LiveTicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveTicker)

public:
    explicit LiveTicker(QWidget *parent = nullptr);

    void set_matches(const MatchList &matches);
    bool has_matches() const { return !m_matches.isEmpty(); }
    bool user_paused() const { return _user_paused; }

    // Shorter advance and fade times; tests use them.
    void set_timings(int auto_ms, int fade_ms);

signals:
    // The list went from empty to not empty, or back.
    void height_changed();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _step(int delta);
    void _auto_advance();
    void _start_fade();
    void _set_fading(bool fading);
    void _switch();
    void _update_content();

    MatchList m_matches;
    qsizetype m_index = 0;
    qsizetype m_pending = 0;
    bool _user_paused = false;

    QTimer *m_timer = nullptr;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_fade_out = nullptr;
    QPropertyAnimation *m_fade_in = nullptr;

    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_tournament = nullptr;
    QLabel *m_home_name = nullptr;
    QLabel *m_home_sets = nullptr;
    QLabel *m_home_cur = nullptr;
    QLabel *m_away_cur = nullptr;
    QLabel *m_away_sets = nullptr;
    QLabel *m_away_name = nullptr;
    live_ticker::BouncingBall *m_home_ball = nullptr;
    live_ticker::BouncingBall *m_away_ball = nullptr;
};
