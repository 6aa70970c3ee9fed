/*
 * Builds the header strip and turns the state it is told into button pictures, tooltips and
 * visibility. Each icon reaches _set_icon as a function that makes it, which runs at once if
 * header and button are shown and otherwise waits in m_pending_icons. showEvent and show_expanded
 * run the waiting ones whose buttons are no longer hidden, so the state can be set before the
 * header is first shown.
 */
#include "ui/popup_header.h"

#include "branding.h"
#include "ui/animated_widgets.h"
#include "ui/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int HEADER_HEIGHT = 46;

const QString ACCENT = QStringLiteral("#E94560");
const QString DEFAULT_TINT = QStringLiteral("#8892A4");

} // namespace

PopupHeader::PopupHeader(bool with_watchlist, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Header"));
    // Without this attribute a QWidget subclass does not paint the background a style sheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::SizeAllCursor);
    setFixedHeight(HEADER_HEIGHT);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 8, 10);
    layout->setSpacing(6);

    _live_dot = new PulsingDot(this);
    _live_dot->set_backdrop({QStringLiteral("QWidget#Header")});
    _live_dot->hide();
    layout->addWidget(_live_dot);

    auto *title = new QLabel(QString::fromLatin1(APP_NAME), this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(title);
    layout->addStretch();

    _spinner = new QLabel(QString(), this);
    _spinner->setObjectName(QStringLiteral("Spinner"));
    layout->addWidget(_spinner);

    // Its text says whether the day shown is today, once data arrived.
    m_buttons.today = new QPushButton(QString(), this);
    m_buttons.today->setObjectName(QStringLiteral("TodayBtn"));
    m_buttons.today->setToolTip(QStringLiteral("Ir para hoje"));
    m_buttons.today->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_buttons.today);

    // _icon_btn appends to the layout, so the order of these calls is the order on screen.
    if (with_watchlist)
        m_buttons.watchlist = _icon_btn(QStringLiteral("star"), QStringLiteral("Jogadores favoritos"));
    m_buttons.history = _icon_btn(QStringLiteral("bell"), QStringLiteral("Histórico de notificações"));
    m_buttons.settings = _icon_btn(QStringLiteral("settings"), QStringLiteral("Configurações"));
    m_buttons.theme = _icon_btn(QStringLiteral("theme_light"), QStringLiteral("Usar tema claro"));
    m_buttons.minimize = _icon_btn(QStringLiteral("minimize"), QStringLiteral("Minimizar"));
    m_buttons.tray = _icon_btn(QStringLiteral("close"), QStringLiteral("Retornar à bandeja"),
                               QStringLiteral("HeaderBtnClose"));
}

QPushButton *PopupHeader::_icon_btn(const QString &alias, const QString &tooltip, const QString &object_name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(object_name);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(icon_size(15));
    // The alias is copied into the lambda, since the function can run long after the caller's
    // string is gone.
    _set_icon(button, [alias] { return icon(alias); });
    layout()->addWidget(button);
    return button;
}

void PopupHeader::_set_icon(QPushButton *button, std::function<QIcon()> make)
{
    // isHidden() is the button's own state, while isVisible() on the header also needs its
    // ancestors shown.
    if (isVisible() && !button->isHidden()) {
        // An older function left waiting would replace this newer picture at the next
        // _draw_icons_in_sight.
        m_pending_icons.remove(button);
        button->setIcon(make());
    } else {
        // insert() overwrites the button's earlier entry, so several changes out of sight cost one
        // drawing, of the latest state.
        m_pending_icons.insert(button, std::move(make));
    }
}

void PopupHeader::_draw_icons_in_sight()
{
    if (!isVisible())
        return;
    for (auto it = m_pending_icons.begin(); it != m_pending_icons.end();) {
        if (it.key()->isHidden()) {
            ++it;
            continue;
        }
        // The function runs while the iterator is held, so it must not add to or remove from
        // m_pending_icons.
        it.key()->setIcon(it.value()());
        it = m_pending_icons.erase(it);
    }
}

void PopupHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _draw_icons_in_sight();
}

void PopupHeader::show_live(bool live)
{
    _live_dot->setVisible(live);
}

void PopupHeader::show_loading(bool loading)
{
    _spinner->setText(loading ? QStringLiteral("\u27F3 ") : QString());
}

void PopupHeader::show_open_panel(bool watchlist_open, bool settings_open)
{
    if (m_buttons.watchlist) {
        _set_icon(m_buttons.watchlist, [watchlist_open] {
            return watchlist_open ? icon(QStringLiteral("star_fill"), ACCENT) : icon(QStringLiteral("star"));
        });
    }
    _set_icon(m_buttons.settings, [settings_open] {
        return settings_open ? icon(QStringLiteral("settings"), ACCENT) : icon(QStringLiteral("settings"));
    });
}

void PopupHeader::show_bell(bool history_open, int unread)
{
    // The badge reaches out of the bell's 15 px into the rest of the button.
    m_buttons.history->setIconSize(!history_open && unread > 0 ? badge_icon_size(15) : icon_size(15));
    // An open history wins over the count: (true, 3) gives the filled bell without a badge,
    // (false, 3) the badge, (false, 0) the plain bell. These tests must agree with the one that
    // picks the icon size above, which takes effect at once even when the picture waits.
    _set_icon(m_buttons.history, [history_open, unread] {
        if (history_open)
            return icon(QStringLiteral("bell_fill"), ACCENT);
        if (unread > 0)
            return icon_with_badge(QStringLiteral("bell_fill"), unread, ACCENT);
        return icon(QStringLiteral("bell"), DEFAULT_TINT);
    });
    m_buttons.history->setText(QString());
}

void PopupHeader::show_theme(const QString &theme)
{
    // Any value other than "light" counts as the dark theme.
    const bool light = theme == QLatin1String("light");
    _set_icon(m_buttons.theme, [light] { return icon(light ? QStringLiteral("theme_dark") : QStringLiteral("theme_light")); });
    m_buttons.theme->setToolTip(light ? QStringLiteral("Usar tema escuro") : QStringLiteral("Usar tema claro"));
}

void PopupHeader::show_expanded(bool expanded)
{
    m_buttons.today->setVisible(expanded);
    if (m_buttons.watchlist)
        m_buttons.watchlist->setVisible(expanded);
    m_buttons.settings->setVisible(expanded);
    _set_icon(m_buttons.minimize,
              [expanded] { return icon(expanded ? QStringLiteral("minimize") : QStringLiteral("expand")); });
    m_buttons.minimize->setToolTip(expanded ? QStringLiteral("Minimizar") : QStringLiteral("Expandir"));
    // Showing a button does not trigger the header's showEvent, so pictures that waited for it are
    // drawn here. This must follow the setVisible calls, or the buttons would be skipped as still
    // hidden.
    _draw_icons_in_sight();
}
