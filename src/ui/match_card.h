#pragma once

#include "api/models.h"
#include "ui/animated_widgets.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class FlagCache;
class QHBoxLayout;
class QPushButton;
class WatchlistStore;

// One match of the list: a header line (round, court, status badge) and one
// row per side with server ball, flag, names, seed, watch star and scores.
// Built once from its record and never updated; the list replaces it, or
// keeps it while its record and its other inputs stay the same.
// Colours and fonts come from the style sheet through the object names and
// the dynamic properties set here.
class MatchCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchCard)

public:
    // watchlist may be null (no stars); an empty category_color draws no stripe.
    MatchCard(const Match &match, FlagCache &flag_cache, WatchlistStore *watchlist = nullptr,
              const QString &category_color = {}, QWidget *parent = nullptr);

    const Match &match() const { return m_match; }
    // The category colour it was given (empty: no stripe).
    const QString &stripe_color() const { return m_stripe_color; }
    // Whether the card was built with this watchlist (or none, like it) and
    // every star shows what the watchlist holds now.
    bool shows_watchlist(const WatchlistStore *watchlist) const;

    // Time of day ("HH:MM") of a UTC ISO 8601 text at the fixed offset
    // UTC-03:00; "–" for an empty, absent or unreadable text.
    static QString _format_time(const std::optional<QString> &iso_utc);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _build();
    QHBoxLayout *_status_badge();
    QHBoxLayout *_player_row(const Player &player, const std::optional<Player> &partner,
                             const QString &side);
    // One side's scores in a box of the given width; nothing when it has
    // none to show.
    QHBoxLayout *_score_box(const QString &side, int width);
    void _toggle(qsizetype star);

    Match m_match;
    FlagCache &m_flag_cache;
    WatchlistStore *m_watchlist = nullptr;
    QString m_stripe_color;
    std::optional<QColor> m_category_color;
    // Each star with the full name it adds or removes, and whether it shows
    // the name as watched (kept here, so that a refresh comparing every card
    // with the watchlist reads no button).
    struct Star {
        QPushButton *button = nullptr;
        QString name;
        bool on = false;
    };
    QList<Star> m_stars;
};

namespace match_card {

// Looping animations of the card that run only while their widget is shown.
// The card gives them the live card's background as their backdrop.
class PausingWidget : public FigureWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PausingWidget)

public:
    using FigureWidget::FigureWidget;
    ~PausingWidget() override = default;

    LoopAnimation *animation() const { return m_animation; }

protected:
    // Starts the animation, paused until the widget is shown.
    void set_animation(LoopAnimation *animation);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    LoopAnimation *m_animation = nullptr;
};

// The pulsing red dot of the live badge.
class LiveDot final : public PausingWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal dot_opacity READ dot_opacity WRITE set_dot_opacity)
    Q_DISABLE_COPY_MOVE(LiveDot)

public:
    explicit LiveDot(QWidget *parent = nullptr);

    qreal dot_opacity() const { return m_dot_opacity; }
    void set_dot_opacity(qreal value);

protected:
    void paint_figure(QPainter &painter) override;

private:
    qreal m_dot_opacity = 1.0;
};

// The bouncing ball beside the serving side.
class BouncingBall final : public PausingWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal ball_y READ ball_y WRITE set_ball_y)
    Q_DISABLE_COPY_MOVE(BouncingBall)

public:
    explicit BouncingBall(QWidget *parent = nullptr);

    qreal ball_y() const { return m_ball_y; }
    void set_ball_y(qreal value);

protected:
    void paint_figure(QPainter &painter) override;

private:
    qreal m_ball_y = 0.0;
    int m_painted_y = 0;
};

} // namespace match_card
