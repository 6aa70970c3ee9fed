#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class PulsingDot;

class QLabel;
class QPushButton;

// The popup's header strip: the live dot and the title at the left; at the
// right the loading mark, the today button and the icon buttons, the star
// only with a watchlist. The window drags itself by it, connects its
// buttons and tells it how they look. A button's picture is drawn when the
// button is first in sight: a collapsed header never draws the pictures of
// the buttons that only the expanded one shows.
class PopupHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupHeader)

public:
    struct Buttons {
        QPushButton *today = nullptr;
        QPushButton *watchlist = nullptr; // null without a watchlist
        QPushButton *history = nullptr;
        QPushButton *settings = nullptr;
        QPushButton *theme = nullptr;
        QPushButton *minimize = nullptr;
        QPushButton *tray = nullptr;
    };

    explicit PopupHeader(bool with_watchlist, QWidget *parent = nullptr);

    const Buttons &buttons() const { return m_buttons; }

    // The pulsing dot while a match is live.
    void show_live(bool live);
    // The loading mark while matches load.
    void show_loading(bool loading);
    // The star and the gear lit while their panel is shown.
    void show_open_panel(bool watchlist_open, bool settings_open);
    // The bell: lit while the history is open, else with the count of
    // unread notifications when there are any.
    void show_bell(bool history_open, int unread);
    // The theme button offers the other theme.
    void show_theme(const QString &theme);
    // The expanded window's header has the today button, the star and the
    // gear, and offers to minimise; the collapsed one offers to expand.
    void show_expanded(bool expanded);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The button's icon, now when it is in sight, else when it comes in
    // sight.
    void _set_icon(QPushButton *button, std::function<QIcon()> make);
    void _draw_icons_in_sight();
    // An icon button, put at the header's end.
    QPushButton *_icon_btn(const QString &alias, const QString &tooltip,
                           const QString &object_name = QStringLiteral("HeaderBtn"));

    PulsingDot *_live_dot = nullptr;
    QLabel *_spinner = nullptr;
    Buttons m_buttons;
    QHash<QPushButton *, std::function<QIcon()>> m_pending_icons;
};
