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
    setCursor(Qt::SizeAllCursor);
    setFixedHeight(HEADER_HEIGHT);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 8, 10);
    layout->setSpacing(6);

    _live_dot = new PulsingDot(this);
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
    button->setIcon(icon(alias));
    button->setIconSize(icon_size(15));
    layout()->addWidget(button);
    return button;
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
        m_buttons.watchlist->setIcon(watchlist_open ? icon(QStringLiteral("star_fill"), ACCENT)
                                                    : icon(QStringLiteral("star")));
    }
    m_buttons.settings->setIcon(settings_open ? icon(QStringLiteral("settings"), ACCENT)
                                              : icon(QStringLiteral("settings")));
}

void PopupHeader::show_bell(bool history_open, int unread)
{
    QPushButton *bell = m_buttons.history;
    if (history_open)
        bell->setIcon(icon(QStringLiteral("bell_fill"), ACCENT));
    else if (unread > 0)
        bell->setIcon(icon_with_badge(QStringLiteral("bell_fill"), unread, ACCENT));
    else
        bell->setIcon(icon(QStringLiteral("bell"), DEFAULT_TINT));
    bell->setText(QString());
}

void PopupHeader::show_theme(const QString &theme)
{
    if (theme == QLatin1String("light")) {
        m_buttons.theme->setIcon(icon(QStringLiteral("theme_dark")));
        m_buttons.theme->setToolTip(QStringLiteral("Usar tema escuro"));
    } else {
        m_buttons.theme->setIcon(icon(QStringLiteral("theme_light")));
        m_buttons.theme->setToolTip(QStringLiteral("Usar tema claro"));
    }
}

void PopupHeader::show_expanded(bool expanded)
{
    m_buttons.today->setVisible(expanded);
    if (m_buttons.watchlist)
        m_buttons.watchlist->setVisible(expanded);
    m_buttons.settings->setVisible(expanded);
    m_buttons.minimize->setIcon(icon(expanded ? QStringLiteral("minimize") : QStringLiteral("expand")));
    m_buttons.minimize->setToolTip(expanded ? QStringLiteral("Minimizar") : QStringLiteral("Expandir"));
}
