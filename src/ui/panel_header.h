#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The header the three side panels share: a "WatchlistHeader" strip with the
// "WatchlistTitle" label, room for extra buttons, and a "HeaderBtn" close
// button at the right, so one set of style rules styles all three.
struct PanelHeader {
    QWidget *header = nullptr;
    QHBoxLayout *layout = nullptr; // extra widgets go before the close button
    QPushButton *close_button = nullptr;
};

PanelHeader make_panel_header(const QString &title, QWidget *parent);
