#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;
class SettingsStore;

// The choices of the collapsed window's auto-hide control: the value stored
// in "auto_hide_mode" and the button's text, in display order.
extern const QList<QPair<QString, QString>> AUTO_HIDE_OPTIONS;

// The side panel of preferences. Every control writes its setting the
// moment it changes; building the panel writes nothing.
class SettingsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPanel)

public:
    explicit SettingsPanel(SettingsStore &settings, QWidget *parent = nullptr);

signals:
    void closed();
    // After the new mode ("off", "top" or "side") has been stored.
    void auto_hide_mode_changed(const QString &mode);

private:
    void _add_section(const QString &text);
    QCheckBox *_add_check_row(const QString &label, const QString &description, bool checked,
                              std::function<void(bool)> writer);
    void _add_auto_hide_row();
    void _on_segment_clicked(const QString &value);

    SettingsStore &m_settings;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_content_layout = nullptr;
    bool m_has_section = false;
    QList<QPair<QString, QPushButton *>> m_segments;
};
