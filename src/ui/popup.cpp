#include "ui/popup.h"

#include "branding.h"
#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "ui/animated_widgets.h"
#include "ui/auto_hide.h"
#include "ui/court_bar.h"
#include "ui/date_nav.h"
#include "ui/icons.h"
#include "ui/live_ticker.h"
#include "ui/match_list.h"
#include "ui/notification_banner.h"
#include "ui/notification_history_panel.h"
#include "ui/panel_slides.h"
#include "ui/popup_frame.h"
#include "ui/settings_panel.h"
#include "ui/styles.h"
#include "ui/tabs.h"
#include "ui/tournament_bar.h"
#include "ui/watchlist_panel.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

using namespace popup_geometry;

namespace {

constexpr int HEADER_HEIGHT = 46;
constexpr int ERROR_MAX_CHARS = 60;

const QString ACCENT = QStringLiteral("#E94560");
const QString DEFAULT_TINT = QStringLiteral("#8892A4");

} // namespace

// ---------------------------------------------------------------------------
// PopupWindow: construction

PopupWindow::PopupWindow(MatchController &controller, WatchlistStore *watchlist, PlayerCache *player_cache,
                         NotificationHistory *notification_history, SettingsStore *settings,
                         const QString &initial_theme, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _watchlist(watchlist)
    , _player_cache(player_cache)
    , _notification_history(notification_history)
    , _settings(settings)
    , _theme(initial_theme)
{
    setObjectName(QStringLiteral("PopupWindow"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(WINDOW_WIDTH);

    _build_ui();
    _auto_hide = new AutoHideDock(*this, settings ? settings->auto_hide_mode() : QStringLiteral("off"),
                                  {_header, _live_ticker, _scroll});
    _apply_theme_ui(_theme);

    connect(&_controller, &MatchController::data_updated, this, &PopupWindow::_on_data);
    connect(&_controller, &MatchController::loading_state, this, &PopupWindow::_on_loading);
    connect(&_controller, &MatchController::error_occurred, this, &PopupWindow::_on_error);
}

PopupWindow::~PopupWindow() = default;

QPushButton *PopupWindow::_icon_btn(const QString &alias, const QString &tooltip, void (PopupWindow::*on_click)(),
                                    const QString &object_name)
{
    auto *button = new QPushButton(_header);
    button->setObjectName(object_name);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon(alias));
    button->setIconSize(icon_size(15));
    connect(button, &QPushButton::clicked, this, on_click);
    _header->layout()->addWidget(button);
    return button;
}

void PopupWindow::_build_ui()
{
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(SHADOW, SHADOW, SHADOW, SHADOW);
    m_root->setSpacing(0);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("Header"));
    _header->setCursor(Qt::SizeAllCursor);
    _header->setFixedHeight(HEADER_HEIGHT);
    auto *header_layout = new QHBoxLayout(_header);
    header_layout->setContentsMargins(14, 10, 8, 10);
    header_layout->setSpacing(6);

    _live_dot = new PulsingDot(_header);
    _live_dot->set_backdrop({QStringLiteral("QWidget#Header")});
    _live_dot->hide();
    header_layout->addWidget(_live_dot);

    auto *title = new QLabel(QString::fromLatin1(APP_NAME), _header);
    title->setObjectName(QStringLiteral("TitleLabel"));
    header_layout->addWidget(title);
    header_layout->addStretch();

    _spinner = new QLabel(QString(), _header);
    _spinner->setObjectName(QStringLiteral("Spinner"));
    header_layout->addWidget(_spinner);

    _today_btn = new QPushButton(QString(), _header);
    _today_btn->setObjectName(QStringLiteral("TodayBtn"));
    _today_btn->setToolTip(QStringLiteral("Ir para hoje"));
    _today_btn->setCursor(Qt::PointingHandCursor);
    connect(_today_btn, &QPushButton::clicked, this, &PopupWindow::_go_to_today);
    header_layout->addWidget(_today_btn);

    if (_watchlist) {
        _watchlist_btn = _icon_btn(QStringLiteral("star"), QStringLiteral("Jogadores favoritos"),
                                   &PopupWindow::_toggle_watchlist_panel);
    }
    _history_btn = _icon_btn(QStringLiteral("bell"), QStringLiteral("Histórico de notificações"),
                             &PopupWindow::_toggle_history_panel);
    _settings_btn = _icon_btn(QStringLiteral("settings"), QStringLiteral("Configurações"),
                              &PopupWindow::_toggle_settings_panel);
    _theme_btn = _icon_btn(QStringLiteral("theme_light"), QStringLiteral("Usar tema claro"),
                           &PopupWindow::_toggle_theme);
    _minimize_btn = _icon_btn(QStringLiteral("minimize"), QStringLiteral("Minimizar"), &PopupWindow::_toggle_collapse);
    _tray_btn = _icon_btn(QStringLiteral("close"), QStringLiteral("Retornar à bandeja"), &PopupWindow::hide_popup,
                          QStringLiteral("HeaderBtnClose"));
    m_root->addWidget(_header);

    _live_ticker = new LiveTicker(this);
    connect(_live_ticker, &LiveTicker::height_changed, this, &PopupWindow::_update_collapsed_height);
    m_root->addWidget(_live_ticker);

    _tabs = new CategoryTabBar(this);
    connect(_tabs, &CategoryTabBar::tab_changed, this, &PopupWindow::_on_tab_change);
    m_root->addWidget(_tabs);

    _tournament_bar = new TournamentBar(this);
    connect(_tournament_bar, &TournamentBar::tournament_changed, this, &PopupWindow::_on_tournament_change);
    m_root->addWidget(_tournament_bar);

    _date_nav = new DateNavBar(_controller.selected_date(), this);
    connect(_date_nav, &DateNavBar::date_selected, this, &PopupWindow::_on_date_changing);
    connect(_date_nav, &DateNavBar::date_selected, &_controller, &MatchController::set_date);
    m_root->addWidget(_date_nav);

    // The court bar lives in the match list, under the first group header.
    _court_bar = new CourtBar(this);
    connect(_court_bar, &CourtBar::court_changed, this, &PopupWindow::_on_court_change);

    _banner = new NotificationBanner(this);
    m_root->addWidget(_banner);

    _build_panels();

    _scroll = new MatchListView(_controller.flag_cache(), _watchlist, *_court_bar, this);
    m_root->addWidget(_scroll);
    m_slides = new PanelSlides(*m_root, m_panels, *_scroll, this);

    _error_label = new QLabel(QString(), this);
    _error_label->setObjectName(QStringLiteral("ErrorLabel"));
    _error_label->setTextFormat(Qt::PlainText);
    _error_label->setContentsMargins(14, 4, 14, 4);
    _error_label->hide();
    m_root->addWidget(_error_label);
}

void PopupWindow::_build_panels()
{
    if (!_player_cache) {
        m_own_player_cache = std::make_unique<PlayerCache>();
        _player_cache = m_own_player_cache.get();
    }
    if (!_notification_history) {
        m_own_history = std::make_unique<NotificationHistory>();
        _notification_history = m_own_history.get();
    }

    // The settings panel always has a store to write; without one given, the
    // window's own decisions still read no settings (_settings stays null).
    SettingsStore *panel_settings = _settings;
    if (!panel_settings) {
        m_own_settings = std::make_unique<SettingsStore>();
        panel_settings = m_own_settings.get();
    }

    if (_watchlist) {
        _watchlist_panel = new WatchlistPanel(*_watchlist, *_player_cache, _controller.flag_cache(), this);
        connect(_watchlist_panel, &WatchlistPanel::closed, this, [this] { _show_panel(nullptr); });
        _add_panel(_watchlist_panel);
    }
    _history_panel = new NotificationHistoryPanel(*_notification_history, this);
    connect(_history_panel, &NotificationHistoryPanel::closed, this, [this] { _show_panel(nullptr); });
    connect(_history_panel, &NotificationHistoryPanel::unread_changed, this, &PopupWindow::_set_history_badge);
    _add_panel(_history_panel);

    _settings_panel = new SettingsPanel(*panel_settings, this);
    connect(_settings_panel, &SettingsPanel::closed, this, [this] { _show_panel(nullptr); });
    connect(_settings_panel, &SettingsPanel::auto_hide_mode_changed, this, &PopupWindow::set_auto_hide_mode);
    _add_panel(_settings_panel);
}

void PopupWindow::_add_panel(QWidget *panel)
{
    panel->hide();
    m_panels.append(panel);
    m_root->addWidget(panel);
}

// ---------------------------------------------------------------------------
// Panel host

void PopupWindow::_show_panel(QWidget *panel)
{
    QWidget *previous = _active_panel;
    _active_panel = panel;

    if (previous && previous != panel)
        m_slides->slide_out(previous);

    _scroll->setVisible(panel == nullptr);
    for (QWidget *candidate : std::as_const(m_panels)) {
        if (candidate == panel) {
            // A panel shown again while it still slides out stays in view.
            m_slides->stop(candidate);
            candidate->show();
        } else if (candidate != previous) {
            candidate->hide();
        }
    }

    if (_watchlist_btn) {
        const bool on = panel && panel == _watchlist_panel;
        _watchlist_btn->setIcon(on ? icon(QStringLiteral("star_fill"), ACCENT) : icon(QStringLiteral("star")));
    }
    const bool settings_on = panel && panel == _settings_panel;
    _settings_btn->setIcon(settings_on ? icon(QStringLiteral("settings"), ACCENT) : icon(QStringLiteral("settings")));
    _update_history_btn();

    if (panel)
        m_slides->slide_in(panel);
}

// ---------------------------------------------------------------------------
// Bell, theme, panel toggles

void PopupWindow::_update_history_btn()
{
    const bool open = _active_panel && _active_panel == _history_panel;
    if (open)
        _history_btn->setIcon(icon(QStringLiteral("bell_fill"), ACCENT));
    else if (_history_badge_count > 0)
        _history_btn->setIcon(icon_with_badge(QStringLiteral("bell_fill"), _history_badge_count, ACCENT));
    else
        _history_btn->setIcon(icon(QStringLiteral("bell"), DEFAULT_TINT));
    _history_btn->setText(QString());
}

void PopupWindow::_set_history_badge(int count)
{
    _history_badge_count = count;
    _update_history_btn();
}

void PopupWindow::update_notification_badge(int count)
{
    _set_history_badge(count);
}

void PopupWindow::on_notification(const NotificationEvent &event)
{
    if (!_is_collapsed && (!_settings || _settings->notify_in_app()))
        _banner->enqueue(event);
    ++_history_badge_count;
    if (!(_active_panel && _active_panel == _history_panel))
        _update_history_btn();
}

void PopupWindow::_apply_theme_ui(const QString &theme)
{
    if (theme == QLatin1String("light")) {
        _theme_btn->setIcon(icon(QStringLiteral("theme_dark")));
        _theme_btn->setToolTip(QStringLiteral("Usar tema escuro"));
    } else {
        _theme_btn->setIcon(icon(QStringLiteral("theme_light")));
        _theme_btn->setToolTip(QStringLiteral("Usar tema claro"));
    }
}

void PopupWindow::_toggle_theme()
{
    _theme = _theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
    apply_theme(*qApp, _theme);
    _apply_theme_ui(_theme);
    update();
    if (_settings)
        _settings->set(QStringLiteral("theme"), _theme.toStdString());
}

void PopupWindow::_toggle_watchlist_panel()
{
    if (!_watchlist_panel)
        return;
    _watchlist_panel->update_players(_matches);
    _show_panel(_active_panel == _watchlist_panel ? nullptr : _watchlist_panel);
}

void PopupWindow::_toggle_settings_panel()
{
    _show_panel(_active_panel == _settings_panel ? nullptr : _settings_panel);
}

void PopupWindow::_toggle_history_panel()
{
    if (_active_panel && _active_panel == _history_panel) {
        if (_history_opened_from_collapsed) {
            _collapse();
            _auto_hide->sync_after_collapse();
        } else {
            _show_panel(nullptr);
        }
        _history_opened_from_collapsed = false;
        return;
    }
    _history_opened_from_collapsed = _is_collapsed;
    if (_is_collapsed)
        _expand();
    _history_panel->refresh();
    _history_panel->mark_all_read();
    _show_panel(_history_panel);
}

// ---------------------------------------------------------------------------
// Painting

void PopupWindow::paintEvent(QPaintEvent *event)
{
    const QColor background(_theme == QLatin1String("light") ? QStringLiteral("#F0F4F8")
                                                              : QStringLiteral("#1A1A2E"));
    paint_popup_frame(*this, event->region(), background, _auto_hide->docked_edge());
}

// ---------------------------------------------------------------------------
// The day's data, the filters and the loading states

void PopupWindow::_on_data(const MatchList &matches)
{
    _matches = matches;
    // A successful fetch ends whatever error was shown.
    m_error_active = false;
    if (!_is_collapsed) {
        _rebuild_cards_when_seen();
        _error_label->hide();
    }

    MatchList live;
    for (const Match &match : matches) {
        if (match.status == MatchStatus::LIVE)
            live.append(match);
    }
    _live_ticker->set_matches(live);
    _live_dot->setVisible(!live.isEmpty());

    if (_watchlist_panel)
        _watchlist_panel->update_players(matches);

    _update_today_btn();
    _tournament_date_ranges.ingest(matches);
    const QDate shown_day = _controller.selected_date();
    _apply_date_range_for_tournament(_active_tournament);
    const bool tournament_dropped = _update_tournament_bar(matches);
    const bool court_dropped = _update_court_bar(matches);
    // A bar that lost its selection on this rebuild shows "all": the list
    // follows it, unless the date has just moved and the new day's data
    // will rebuild it anyway.
    const bool navigated = _controller.selected_date() != shown_day;
    if ((tournament_dropped || court_dropped) && !navigated && !_is_collapsed)
        _rebuild_cards_when_seen();
}

void PopupWindow::_rebuild_cards_when_seen()
{
    if (m_out_of_sight)
        m_cards_stale = true;
    else
        _rebuild_cards(_matches);
}

void PopupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_out_of_sight = false;
    if (m_cards_stale && !_is_collapsed)
        _rebuild_cards(_matches, false);
}

void PopupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_out_of_sight = true;
}

void PopupWindow::_update_today_btn()
{
    const bool is_today = _controller.selected_date() == QDate::currentDate();
    _today_btn->setText(is_today ? QStringLiteral("Hoje") : QStringLiteral("Voltar para Hoje"));
    _today_btn->setProperty("is_today", is_today);
    repolish(_today_btn);
}

void PopupWindow::_on_loading(bool loading)
{
    _spinner->setText(loading ? QStringLiteral("\u27F3 ") : QString());
    if (loading && !_is_collapsed && _matches.isEmpty())
        _show_loading_placeholder();
}

void PopupWindow::_on_error(const QString &msg)
{
    _error_label->setText(QStringLiteral("Erro: ") + msg.left(ERROR_MAX_CHARS));
    m_error_active = true;
    // The collapsed bar has no room for the line; expanding brings it back.
    if (!_is_collapsed)
        _error_label->show();
}

void PopupWindow::_go_to_today()
{
    const QDate today = QDate::currentDate();
    if (_controller.selected_date() != today)
        _date_nav->set_selected(today);
}

void PopupWindow::_on_tab_change(std::optional<MatchCategory> category)
{
    _active_category = category;
    _rebuild_cards(_matches);
}

void PopupWindow::_on_court_change(const std::optional<QString> &court)
{
    _active_court = court;
    _rebuild_cards(_matches);
}

void PopupWindow::_on_tournament_change(const std::optional<QString> &tournament)
{
    _active_tournament = tournament;
    _active_court.reset();
    _court_bar->reset();
    const bool navigated = _apply_date_range_for_tournament(tournament);
    if (!navigated) {
        _update_court_bar(_matches);
        _rebuild_cards(_matches);
    }
}

void PopupWindow::_on_date_changing(const QDate &)
{
    _matches.clear();
    _show_loading_placeholder();
}

void PopupWindow::_rebuild_cards(const MatchList &matches, bool keep_cards)
{
    m_cards_stale = false;
    _scroll->show_matches(matches, {_active_tournament, _active_category, _active_court}, keep_cards);
}

void PopupWindow::_show_loading_placeholder()
{
    // The placeholder stands for the list to come, not for one that waits.
    m_cards_stale = false;
    _scroll->show_loading_placeholder();
}

bool PopupWindow::_update_tournament_bar(const MatchList &matches)
{
    _tournament_bar->update_tournaments(tournament_names(matches));
    if (_is_collapsed)
        _tournament_bar->hide();
    if (!_active_tournament || _tournament_bar->active() == _active_tournament)
        return false;
    // The bar shows "Todos" now: so does the list.
    _active_tournament.reset();
    _active_court.reset();
    _court_bar->reset();
    _apply_date_range_for_tournament(std::nullopt);
    return true;
}

bool PopupWindow::_update_court_bar(const MatchList &matches)
{
    QStringList courts;
    if (!_is_collapsed && _active_tournament) {
        for (const Match &match : matches) {
            if (match.tournament.name != *_active_tournament || !match.court || match.court->isEmpty())
                continue;
            if (!courts.contains(*match.court))
                courts.append(*match.court);
        }
    }
    _court_bar->update_courts(courts);
    _scroll->court_bar_updated();
    if (!_active_court || _court_bar->active() == _active_court)
        return false;
    _active_court.reset();
    return true;
}

bool PopupWindow::_apply_date_range_for_tournament(const std::optional<QString> &tournament)
{
    const QDate today = QDate::currentDate();
    const auto [start, end] = _tournament_date_ranges.range_for(tournament, today);
    _date_nav->set_range(start, end);

    const QDate selected = _controller.selected_date();
    if (selected >= start && selected <= end)
        return false;
    _date_nav->set_selected(today >= start && today <= end ? today : start);
    return true;
}

// ---------------------------------------------------------------------------
// Placement and collapse

void PopupWindow::show_near(const QRect &tray_geometry)
{
    const QList<ScreenArea> screens = current_screens();
    // An empty tray rectangle (as the D-Bus tray reports) says nothing
    // about the screen: use the primary one.
    const QRect area = tray_geometry.isEmpty() ? primary_area(screens)
                                               : available_area_for(screens, tray_geometry.center());
    _expanded_height = near_content_height(area);
    if (_is_collapsed)
        _expand();
    setFixedHeight(_expanded_height + 2 * SHADOW);
    move(near_position(area, size()));
    show();
    _controller.set_active(true);
}

void PopupWindow::show_at_startup()
{
    const QRect area = primary_area(current_screens());
    _collapse();
    _expanded_height = startup_expanded_height(area);
    move(startup_position(area, width()));
    if (_auto_hide->is_on())
        _auto_hide->rest();
    else
        _collapsed_pos = pos();
    show();
    _controller.set_active(true);
}

void PopupWindow::hide_popup()
{
    hide();
}

bool PopupWindow::hidden_by_deactivation_within(int window_ms) const
{
    return !isVisible() && m_deactivation_hide.isValid() && m_deactivation_hide.elapsed() < window_ms;
}

void PopupWindow::_toggle_collapse()
{
    if (_is_collapsed) {
        _expand();
    } else {
        _collapse();
        _auto_hide->sync_after_collapse();
    }
}

int PopupWindow::_collapsed_window_height() const
{
    return _header->height() + (_live_ticker->has_matches() ? _live_ticker->height() : 0) + 2 * SHADOW;
}

void PopupWindow::_collapse()
{
    _expanded_height = height() - 2 * SHADOW;
    _show_expanded_parts(false);

    _active_panel = nullptr;
    _history_opened_from_collapsed = false;
    _scroll->hide();
    for (QWidget *panel : std::as_const(m_panels)) {
        m_slides->stop(panel);
        panel->hide();
    }
    _tournament_bar->hide();
    _error_label->hide();

    if (_watchlist_btn)
        _watchlist_btn->setIcon(icon(QStringLiteral("star")));
    _settings_btn->setIcon(icon(QStringLiteral("settings")));
    _update_history_btn();

    _live_ticker->setVisible(_live_ticker->has_matches());

    _minimize_btn->setIcon(icon(QStringLiteral("expand")));
    _minimize_btn->setToolTip(QStringLiteral("Expandir"));
    _is_collapsed = true;

    setFixedHeight(_collapsed_window_height());

    if (!_auto_hide->is_on()) {
        if (_collapsed_pos)
            move(*_collapsed_pos);
        else
            _collapsed_pos = pos();
    }
}

void PopupWindow::_show_expanded_parts(bool visible)
{
    _today_btn->setVisible(visible);
    if (_watchlist_btn)
        _watchlist_btn->setVisible(visible);
    _settings_btn->setVisible(visible);
    _tabs->setVisible(visible);
    _date_nav->setVisible(visible);
    _banner->setVisible(visible);
}

void PopupWindow::_expand()
{
    _is_collapsed = false;
    _auto_hide->expanded();
    _show_expanded_parts(true);
    _live_ticker->hide();

    _show_panel(nullptr);
    const QDate shown_day = _controller.selected_date();
    _update_tournament_bar(_matches);
    _update_court_bar(_matches);
    // A dropped tournament filter may have moved the date: the loading
    // placeholder then stays until the new day's data.
    if (_controller.selected_date() == shown_day)
        _rebuild_cards(_matches);
    _error_label->setVisible(m_error_active);

    const QRect area = available_area_for(current_screens(), geometry().center());
    const int window_height = _expanded_height + 2 * SHADOW;
    setFixedHeight(window_height);
    move(expand_position(area, pos(), window_height));

    _minimize_btn->setIcon(icon(QStringLiteral("minimize")));
    _minimize_btn->setToolTip(QStringLiteral("Minimizar"));
}

void PopupWindow::_update_collapsed_height()
{
    if (!_is_collapsed)
        return;
    _live_ticker->setVisible(_live_ticker->has_matches());
    setFixedHeight(_collapsed_window_height());
    _auto_hide->sync_after_collapse();
}

// ---------------------------------------------------------------------------
// Dragging and deactivation

void PopupWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() <= _header->geometry().bottom()) {
        _drag_pos = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PopupWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (_drag_pos && (event->buttons() & Qt::LeftButton)) {
        const QPoint cursor = event->globalPosition().toPoint();
        QPoint target = cursor - *_drag_pos;
        if (QScreen *screen = QGuiApplication::screenAt(cursor))
            target = clamp_into(screen->availableGeometry(), target, size());
        move(target);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PopupWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (_drag_pos && _is_collapsed && !_auto_hide->is_on())
        _collapsed_pos = pos();
    _drag_pos.reset();
    QWidget::mouseReleaseEvent(event);
}

bool PopupWindow::event(QEvent *event)
{
    // Qt delivers the window's loss of activation as WindowDeactivate to
    // event(); changeEvent only sees the ActivationChange that follows.
    // A collapsed bar in view retracts instead.
    if (event->type() == QEvent::WindowDeactivate && !_drag_pos && !_auto_hide->retract_on_deactivation()
        && isVisible()) {
        hide_popup();
        m_deactivation_hide.start();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Auto-hide docking

void PopupWindow::set_auto_hide_mode(const QString &mode)
{
    _auto_hide->set_mode(mode);
}

void PopupWindow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    _auto_hide->pointer_entered();
}

void PopupWindow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _auto_hide->pointer_left();
}
