#include "ui/tray.h"

#include "branding.h"
#include "core/controller.h"
#include "core/mute.h"
#include "ui/desktop_notifications.h"
#include "ui/icons.h"
#include "ui/popup.h"

#include <QApplication>
#include <QMenu>

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int CANVAS = 32;
const QRectF BALL(2, 2, 28, 28);
const QRectF BADGE(18, 0, 14, 14);
// Angles in sixteenths of a degree, counter-clockwise from three o'clock.
constexpr int SEAM_SPAN = 1920;
constexpr int UPPER_SEAM_START = 480;
constexpr int LOWER_SEAM_START = 3360;
constexpr int TOAST_MS = 5000;
// The name of the installed menu entry and of the application icon.
const QString DESKTOP_ID = QStringLiteral("corvane");
constexpr int NOTICE_ICON_SIDE = 64;
// The badge shows counts up to this; any larger count shows it too.
constexpr int MAX_BADGE_COUNT = 9;
// The small icon and its badge, in its top right corner.
constexpr int SMALL_SIDE = 16;
const QRectF SMALL_BADGE(6, 0, 10, 10);

void paint_ball(QPainter &painter)
{
    painter.setPen(QPen(QColor(QStringLiteral("#8FA728")), 1.5));
    painter.setBrush(QColor(QStringLiteral("#CCE03A")));
    painter.drawEllipse(BALL);

    QPen seam(QColor(QStringLiteral("#F7FBE4")), 2.0);
    seam.setCapStyle(Qt::RoundCap);
    painter.setPen(seam);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(BALL, UPPER_SEAM_START, SEAM_SPAN);
    painter.drawArc(BALL, LOWER_SEAM_START, SEAM_SPAN);
}

// The count on a red disc; in that font, white.
void paint_badge(QPainter &painter, int live_count, const QRectF &disc, const QFont &font)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#E94560")));
    painter.drawEllipse(disc);
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.drawText(disc, Qt::AlignCenter, QString::number(std::min(live_count, MAX_BADGE_COUNT)));
}

QFont badge_font()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(7);
    font.setBold(true);
    return font;
}

// The icon at 16 px, the tray's size on a Windows screen at 100 %: the
// 32-pixel drawing shrunk there leaves the count a pink smudge of a few
// pixels. Here the badge takes more of the square and its digit is drawn at
// its final size.
QImage small_tray_image(int live_count)
{
    QImage image = app_icon_image(SMALL_SIDE);
    QFont font(QStringLiteral("Segoe UI"));
    // A sans serif one where the system has no Segoe UI.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(9);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_badge(painter, live_count, SMALL_BADGE, font);
    painter.end();
    return image;
}

} // namespace

QImage tray_image(int live_count, qreal device_pixel_ratio)
{
    const int pixels = static_cast<int>(std::ceil(CANVAS * device_pixel_ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_pixel_ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_ball(painter);
    if (live_count > 0)
        paint_badge(painter, live_count, BADGE, badge_font());
    painter.end();
    return image;
}

QImage app_icon_image(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // No device pixel ratio here: the painter itself is scaled, by 2 for a side of 64, and the
    // image has exactly side x side pixels.
    const double scale = static_cast<double>(side) / CANVAS;
    painter.scale(scale, scale);
    paint_ball(painter);
    painter.end();
    return image;
}

QIcon app_icon()
{
    return tray_icon(0);
}

QIcon tray_icon(int live_count)
{
    QIcon icon = icon_for_screens([live_count](qreal ratio) { return QPixmap::fromImage(tray_image(live_count, ratio)); });
    if (live_count > 0)
        icon.addPixmap(QPixmap::fromImage(small_tray_image(live_count)));
    return icon;
}

TennisTrayIcon::TennisTrayIcon(PopupWindow &popup, NotificationMute *mute, QObject *parent)
    : QSystemTrayIcon(parent)
    , m_popup(popup)
    , m_mute(mute)
    , m_menu(std::make_unique<QMenu>())
    , m_tray_available(&QSystemTrayIcon::isSystemTrayAvailable)
    , m_desktop(make_desktop_notifications())
    , m_balloon([this](const QString &title, const QString &message) {
        showMessage(title, message, QSystemTrayIcon::Information, TOAST_MS);
    })
{
    setIcon(tray_icon(0));
    setToolTip(QString::fromLatin1(APP_NAME));

    m_menu->addAction(QStringLiteral("Abrir"), this, &TennisTrayIcon::toggle_popup);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Atualizar agora"), this, [this] { m_popup.controller().refresh_now(); });
    if (m_mute)
        _add_mute_menu();
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Fechar"), this, [] { QCoreApplication::quit(); });
    setContextMenu(m_menu.get());

    connect(this, &QSystemTrayIcon::activated, this, &TennisTrayIcon::_on_activated);

    m_retry.setInterval(RETRY_INTERVAL_MS);
    connect(&m_retry, &QTimer::timeout, this, &TennisTrayIcon::_retry_show);
}

TennisTrayIcon::~TennisTrayIcon()
{
    // The menu member is destroyed before the base class is, so the icon lets go of it first.
    setContextMenu(nullptr);
}

void TennisTrayIcon::_add_mute_menu()
{
    QMenu *mute_menu = m_menu->addMenu(QStringLiteral("Silenciar notificações"));
    const auto entry = [this, mute_menu](const QString &text, MuteRequest request) {
        return mute_menu->addAction(text, this, [this, request] { m_mute->apply(request); });
    };
    m_unmute = entry(QStringLiteral("Reativar notificações"), {MuteRequest::Kind::Off, 0});
    m_unmute_separator = mute_menu->addSeparator();
    // While muted these move the end, earlier or later.
    entry(QStringLiteral("Por 1 hora"), {MuteRequest::Kind::For, 60});
    entry(QStringLiteral("Por 3 horas"), {MuteRequest::Kind::For, 3 * 60});
    entry(QStringLiteral("Até amanhã"), {MuteRequest::Kind::UntilTomorrow, 0});
    connect(m_mute, &NotificationMute::changed, this, &TennisTrayIcon::_show_mute);
    _show_mute();
}

void TennisTrayIcon::_show_mute()
{
    const bool muted = m_mute->is_muted();
    m_unmute->setVisible(muted);
    m_unmute_separator->setVisible(muted);
    const QString name = QString::fromLatin1(APP_NAME);
    setToolTip(muted ? name + QStringLiteral(" — silenciado até ") + mute_end_text(m_mute->until(), m_mute->now())
                     : name);
}

void TennisTrayIcon::update_live_count(int count)
{
    // Every refresh tells the count; the icon is drawn again, and handed to
    // the desktop's notification area (over its bus on Linux), only when
    // the badge shows something else.
    const int shown = std::clamp(count, 0, MAX_BADGE_COUNT);
    // From 9 to 12 matches nothing changes, since both clamp to 9. The constructor's icon for 0
    // agrees with the initial m_shown_count, so a first count of 0 draws nothing either.
    if (shown == m_shown_count)
        return;
    m_shown_count = shown;
    setIcon(tray_icon(count));
}

void TennisTrayIcon::show_toast(const QString &title, const QString &message)
{
    // Title and message are captured by value, so the fallback can run after this call has
    // returned. m_balloon is looked up only when it runs.
    const auto balloon = [this, title, message] { m_balloon(title, message); };
    if (!m_desktop) {
        balloon();
        return;
    }
    m_desktop->show({QString::fromLatin1(APP_NAME), DESKTOP_ID, app_icon_image(NOTICE_ICON_SIDE), title, message, TOAST_MS},
                    balloon);
}

void TennisTrayIcon::set_desktop_notifications(std::unique_ptr<DesktopNotifications> notifications)
{
    m_desktop = std::move(notifications);
}

void TennisTrayIcon::toggle_popup()
{
    if (m_popup.isVisible()) {
        m_popup.hide_popup();
        return;
    }
    // On Windows the click on this icon first deactivates the popup, which
    // hides it; that click then must not bring it back.
    if (m_popup.hidden_by_deactivation_within(m_grace_ms))
        return;
    m_popup.show_near(geometry());
}

void TennisTrayIcon::open_popup()
{
    // A visible, expanded popup skips show_near() and so keeps its place. Unlike toggle_popup(),
    // this never hides the popup and ignores the grace period.
    if (!m_popup.isVisible() || m_popup.is_collapsed())
        m_popup.show_near(geometry());
    m_popup.raise();
    m_popup.activateWindow();
}

void TennisTrayIcon::_on_activated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as the request for the context menu, must not toggle the popup.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        toggle_popup();
}

void TennisTrayIcon::set_retry(int interval_ms, int attempts)
{
    m_retry.setInterval(interval_ms);
    m_retry_attempts = attempts;
}

void TennisTrayIcon::show_when_available()
{
    if (m_tray_available()) {
        m_retry.stop();
        show();
        return;
    }
    // This first check does not count as an attempt. With the defaults, 30 attempts 2000 ms apart
    // go on for about a minute; with 0 attempts the timer never starts.
    m_attempts_left = m_retry_attempts;
    if (m_attempts_left > 0)
        m_retry.start();
}

void TennisTrayIcon::_retry_show()
{
    if (m_tray_available()) {
        m_retry.stop();
        show();
        return;
    }
    // Counted down after a failed check, so 3 attempts mean three checks and the timer stops on
    // the third failure.
    if (--m_attempts_left <= 0)
        m_retry.stop();
}
