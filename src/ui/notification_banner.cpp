/*
 * Shows notification lines one at a time in a strip that slides open, stays for the display time
 * and slides shut by animating its own height. A line enters through the queue; opening it starts
 * both the animation and the hide timer, the timer starts the closing animation, and its end
 * fetches the next line. m_showing stays true across that whole cycle, so new lines wait until the
 * strip has run out of things to show.
 */
#include "ui/notification_banner.h"

#include "ui/icons.h"
#include "ui/styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

#include <utility>

const QHash<QString, QString> EVENT_ICON = {
    {QStringLiteral("started"), QStringLiteral("ev_started")},
    {QStringLiteral("game"), QStringLiteral("ev_set")},
    {QStringLiteral("set"), QStringLiteral("ev_set")},
    {QStringLiteral("ended"), QStringLiteral("ev_ended")},
    {QStringLiteral("postponed"), QStringLiteral("ev_postponed")},
    {QStringLiteral("resumed"), QStringLiteral("ev_resumed")},
    {QStringLiteral("deuce"), QStringLiteral("ev_break")},
    {QStringLiteral("break_point"), QStringLiteral("ev_break")},
};

const QHash<QString, QString> LABELS = {
    {QStringLiteral("started"), QStringLiteral("Partida iniciada")},
    {QStringLiteral("game"), QStringLiteral("Game encerrado")},
    {QStringLiteral("set"), QStringLiteral("Set encerrado")},
    {QStringLiteral("ended"), QStringLiteral("Partida encerrada")},
    {QStringLiteral("postponed"), QStringLiteral("Partida suspensa/adiada")},
    {QStringLiteral("resumed"), QStringLiteral("Partida retomada")},
    {QStringLiteral("deuce"), QStringLiteral("Iguais")},
    {QStringLiteral("break_point"), QStringLiteral("Break point")},
};

QString event_icon_alias(const QString &event_type)
{
    // A type without an entry gets the bell, the icon the summary line uses too.
    return EVENT_ICON.value(event_type, QStringLiteral("bell"));
}

QString event_label(const QString &event_type)
{
    return LABELS.value(event_type, event_type);
}

namespace {
// The icon takes the banner text's colour of the theme. The dark theme's
// light blue would all but vanish on the light theme's banner (#D0E8F8).
const QString BANNER_ICON_COLOR = QStringLiteral("#C8E0F4");
const QString LIGHT_BANNER_ICON_COLOR = QStringLiteral("#1A3A5A");
} // namespace

NotificationBanner::NotificationBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotificationBanner"));
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("BannerIcon"));
    m_icon->setFixedSize(ICON_PX, ICON_PX);
    layout->addWidget(m_icon);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("BannerText"));
    m_text->setWordWrap(false);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as such.
    m_text->setTextFormat(Qt::PlainText);
    // Long messages are clipped rather than widening the window.
    m_text->setMinimumWidth(0);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);

    m_animation = new QPropertyAnimation(this, "banner_height", this);
    m_animation->setDuration(BANNER_ANIM_MS);
    connect(m_animation, &QPropertyAnimation::finished, this, &NotificationBanner::_on_anim_done);

    m_hide_timer = new QTimer(this);
    m_hide_timer->setSingleShot(true);
    connect(m_hide_timer, &QTimer::timeout, this, &NotificationBanner::_start_hide);

    // Hidden through the own-change path: a plain hide would set m_held_hidden and _open would
    // then never show the banner.
    _set_visible_self(false);
}

void NotificationBanner::setVisible(bool visible)
{
    // Only calls from outside count as a hold. While held, lines still run through their animation
    // and timer, unseen.
    if (!m_own_change)
        m_held_hidden = !visible;
    QWidget::setVisible(visible);
}

void NotificationBanner::_set_visible_self(bool visible)
{
    m_own_change = true;
    setVisible(visible);
    m_own_change = false;
}

void NotificationBanner::set_timings(int animation_ms, int display_ms)
{
    // The display time is read when a line opens, so a timer already running keeps its old one.
    m_animation->setDuration(animation_ms);
    m_display_ms = display_ms;
}

QString NotificationBanner::summary_text(int count)
{
    return count == 1 ? QStringLiteral("e mais 1 notificação") : QStringLiteral("e mais %1 notificações").arg(count);
}

void NotificationBanner::enqueue(const NotificationEvent &event)
{
    // Once the summary has begun to count, later events join it, so that
    // the line follows everything shown before it.
    if (m_showing && (m_not_shown > 0 || m_queue.size() >= MAX_QUEUED)) {
        // With MAX_QUEUED lines waiting, the next event makes this 1; from then on events are only
        // counted, even after the queue has shrunk, until the summary opens.
        ++m_not_shown;
        return;
    }
    enqueue_line(event_icon_alias(event.event_type), compose_message(event));
}

void NotificationBanner::enqueue_line(const QString &icon_alias, const QString &text)
{
    // No limit is checked here: a line added directly is queued even when full, and comes before a
    // pending summary.
    m_queue.enqueue({icon_alias, text});
    if (!m_showing)
        _show_next();
}

void NotificationBanner::_show_next()
{
    if (!m_queue.isEmpty()) {
        const Line line = m_queue.dequeue();
        _open(line.icon_alias, line.text);
    } else if (m_not_shown > 0) {
        // The count is back to 0 before the summary opens, so events arriving while it shows are
        // queued as usual.
        _open(QStringLiteral("bell"), summary_text(std::exchange(m_not_shown, 0)));
    } else {
        m_showing = false;
    }
}

void NotificationBanner::_open(const QString &icon_alias, const QString &text)
{
    m_showing = true;
    m_icon_alias = icon_alias;
    _draw_icon();
    m_text->setText(text);

    if (!m_held_hidden)
        _set_visible_self(true);
    m_animation->stop();
    // Starting from the present height avoids a jump when the strip is partly open.
    m_animation->setStartValue(banner_height());
    m_animation->setEndValue(BANNER_OPEN_HEIGHT);
    m_animation->start();
    // Counted from the start of the opening: with 200 ms of animation and 3000 ms of display, the
    // strip stands fully open for about 2800 ms.
    m_hide_timer->start(m_display_ms);
}

void NotificationBanner::_draw_icon()
{
    const QString &tint = get_theme() == QLatin1String("light") ? LIGHT_BANNER_ICON_COLOR : BANNER_ICON_COLOR;
    m_icon->setPixmap(icon(m_icon_alias, tint, ICON_PX).pixmap(ICON_PX, ICON_PX));
}

void NotificationBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The theme changed while a banner shows.
    if (event->type() == QEvent::StyleChange && !m_icon_alias.isEmpty())
        _draw_icon();
}

void NotificationBanner::_start_hide()
{
    m_animation->stop();
    m_animation->setStartValue(banner_height());
    m_animation->setEndValue(0);
    m_animation->start();
}

void NotificationBanner::_on_anim_done()
{
    // The opening animation ends here too; only height 0 means the strip has closed.
    if (banner_height() != 0)
        return;
    // Hidden before the next line is fetched, since _show_next may show the banner again at once.
    _set_visible_self(false);
    _show_next();
}
