// A Qt plugin that looks at a running Corvane from inside, without anything
// of Corvane built into it: the installed program loads it like any Qt
// program loads its generic plugins,
//
//   QT_PLUGIN_PATH=<folder holding generic/> QT_QPA_GENERIC_PLUGINS=corvaneprobe
//
// It waits for the popup, expands it as the expand button does, waits for
// the match cards, looks at the header buttons' icons, searches the
// favourites panel for CORVANE_PROBE_PLAYER (and with CORVANE_PROBE_AUTOSTART=1
// turns on the settings panel's "Iniciar com o Windows"), writes what it saw as
// "key=value" lines to CORVANE_PROBE_REPORT (and a picture of the list
// beside it, for a look when a check fails) and leaves the program running,
// for the test to end as a user's session would. Without an answer within
// CORVANE_PROBE_SECONDS (default 30) it writes what it has and quits the
// program; so it does as well that long after a report nobody ended.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

QWidget *popup_window()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("PopupWindow") && widget->isVisible())
            return widget;
    return nullptr;
}

QPushButton *button_with_tooltip(QWidget *window, const QString &tooltip)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->toolTip() == tooltip && button->isVisible())
            return button;
    return nullptr;
}

class Probe final : public QObject
{
public:
    Probe()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("CORVANE_PROBE_SECONDS", &ok);
        m_limit_ms = ok && seconds > 0 ? seconds * 1000 : 30000;
        m_clock.start();
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Probe::step);
        m_timer.start();
    }

private:
    enum class Stage { Popup, Cards, Player, Done };

    void step()
    {
        QWidget *window = popup_window();
        if (window && m_stage == Stage::Popup) {
            if (QPushButton *expand = button_with_tooltip(window, QStringLiteral("Expandir")))
                expand->click();
            m_values.insert(QStringLiteral("popup"), QStringLiteral("shown"));
            m_stage = Stage::Cards;
        } else if (window && m_stage == Stage::Cards) {
            int cards = 0;
            for (QWidget *widget : window->findChildren<QWidget *>(QStringLiteral("MatchCard")))
                cards += widget->isVisible() ? 1 : 0;
            if (cards > 0) {
                m_values.insert(QStringLiteral("cards"), QString::number(cards));
                save_picture(window);
                look_at_header(window);
                search_player(window);
                m_stage = Stage::Player;
            }
        } else if (window && m_stage == Stage::Player) {
            const QString player = qEnvironmentVariable("CORVANE_PROBE_PLAYER");
            for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("WatchlistPlayerName")))
                if (label->isVisible() && label->text() == player)
                    m_values.insert(QStringLiteral("player"), QStringLiteral("found"));
            if (m_values.contains(QStringLiteral("player"))) {
                if (qEnvironmentVariableIntValue("CORVANE_PROBE_AUTOSTART") == 1)
                    switch_autostart_on(window);
                finish(window);
            }
        }
        if (m_stage != Stage::Done && m_clock.elapsed() > m_limit_ms) {
            finish(window);
            QCoreApplication::quit();
        }
    }

    void look_at_header(QWidget *window)
    {
        int buttons = 0;
        int without_icon = 0;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            const QString name = button->objectName();
            if (name != QLatin1String("HeaderBtn") && name != QLatin1String("HeaderBtnClose"))
                continue;
            ++buttons;
            without_icon += button->icon().isNull() ? 1 : 0;
        }
        m_values.insert(QStringLiteral("header_buttons"), QString::number(buttons));
        m_values.insert(QStringLiteral("header_buttons_without_icon"), QString::number(without_icon));
    }

    void search_player(QWidget *window)
    {
        if (QPushButton *favourites = button_with_tooltip(window, QStringLiteral("Jogadores favoritos")))
            favourites->click();
        if (auto *search = window->findChild<QLineEdit *>(QStringLiteral("WatchlistSearch")))
            search->setText(qEnvironmentVariable("CORVANE_PROBE_PLAYER"));
    }

    // As the user does: the settings panel, then the switch.
    void switch_autostart_on(QWidget *window)
    {
        if (QPushButton *settings = button_with_tooltip(window, QStringLiteral("Configurações")))
            settings->click();
        for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("SettingsLabel"))) {
            if (label->text() != QLatin1String("Iniciar com o Windows"))
                continue;
            if (auto *check = label->parentWidget()->findChild<QCheckBox *>()) {
                if (!check->isChecked())
                    check->click();
                m_values.insert(QStringLiteral("autostart"), check->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
            }
        }
    }

    static void save_picture(QWidget *window)
    {
        window->grab().save(qEnvironmentVariable("CORVANE_PROBE_REPORT") + QStringLiteral(".png"));
    }

    void finish(QWidget *window)
    {
        m_stage = Stage::Done;
        m_timer.stop();
        if (window && !m_values.contains(QStringLiteral("cards")))
            save_picture(window);
        // Written whole under another name, so the report's name only ever
        // shows a finished report.
        const QString report = qEnvironmentVariable("CORVANE_PROBE_REPORT");
        QFile file(report + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
                file.write((it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8());
        }
        file.close();
        QFile::remove(report);
        file.rename(report);
        QTimer::singleShot(m_limit_ms, qApp, &QCoreApplication::quit);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_limit_ms = 0;
    Stage m_stage = Stage::Popup;
    QMap<QString, QString> m_values;
};

} // namespace

class CorvaneProbePlugin final : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "install_probe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("corvaneprobe"), Qt::CaseInsensitive) == 0 ? new Probe : nullptr;
    }
};

#include "install_probe.moc"
