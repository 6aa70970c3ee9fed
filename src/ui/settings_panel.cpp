/*
 * Builds a scrolling column of setting rows and writes each change straight away, with no apply
 * step. The constructor reads the current values once and adds sections and rows from top to
 * bottom. A check box row carries its own writer function, which goes to the settings store or,
 * for the first row, to autostart. The auto-hide row is a set of buttons instead: a click marks
 * one, stores its value and signals it.
 */
#include "ui/settings_panel.h"

#include "branding.h"
#include "core/autostart.h"
#include "core/settings.h"
#include "ui/panel_header.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

// The first text of each pair is the value stored and signalled, the second the button's label.
// Changing a first text would leave settings already stored with the old one matching no button.
const QList<QPair<QString, QString>> AUTO_HIDE_OPTIONS = {
    {QStringLiteral("off"), QStringLiteral("Desativado")},
    {QStringLiteral("top"), QStringLiteral("Fixar no topo")},
    {QStringLiteral("side"), QStringLiteral("Aba lateral")},
};

namespace {

struct EventRow {
    const char *type;
    QString label;
    QString description;
};

// The event types in display order, each with its row texts.
const QList<EventRow> &event_rows()
{
    // The type is the end of a settings key: "break_point" is written as
    // "notify_event_break_point". Renaming one moves its setting to another key, while the label
    // and description can change freely.
    static const QList<EventRow> rows = {
        {"started", QStringLiteral("Partida iniciada"), QStringLiteral("Quando uma partida começa")},
        {"game", QStringLiteral("Game encerrado"), QStringLiteral("A cada game concluído no set atual")},
        {"set", QStringLiteral("Set encerrado"), QStringLiteral("Quando um set é concluído")},
        {"ended", QStringLiteral("Partida encerrada"), QStringLiteral("Fim de partida ou retirada")},
        {"postponed", QStringLiteral("Partida suspensa/adiada"), QStringLiteral("Chuva, suspensão ou adiamento")},
        {"resumed", QStringLiteral("Partida retomada"), QStringLiteral("Quando retorna após suspensão")},
        {"deuce", QStringLiteral("Iguais"), QStringLiteral("Quando o game chega a 40\u201340")},
        {"break_point", QStringLiteral("Break point"), QStringLiteral("Receptor com oportunidade de break")},
    };
    return rows;
}

// Qt does not apply style sheet rules that depend on a property again when the property changes,
// so the widget is taken out of the style and put back.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

SettingsPanel::SettingsPanel(SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("SettingsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const PanelHeader header = make_panel_header(QStringLiteral("Configurações"), this);
    connect(header.close_button, &QPushButton::clicked, this, &SettingsPanel::closed);
    root->addWidget(header.header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("WatchlistScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("SettingsContent"));
    m_content_layout = new QVBoxLayout(m_content);
    m_content_layout->setContentsMargins(14, 14, 14, 16);
    m_content_layout->setSpacing(0);

    const QString app = QString::fromLatin1(APP_NAME);
    _add_section(QStringLiteral("GERAL"));
    // Reads and writes through autostart, not through m_settings as the other check rows do.
    _add_check_row(QStringLiteral("Iniciar com o Windows"),
                   QStringLiteral("Abre o ") + app + QStringLiteral(" automaticamente ao ligar o computador"),
                   autostart::is_enabled(), [](bool on) { autostart::set_enabled(on); });

    _add_section(QStringLiteral("NOTIFICAÇÕES"));
    _add_check_row(QStringLiteral("Notificar no aplicativo"), QStringLiteral("Banner animado dentro do ") + app,
                   m_settings.notify_in_app(),
                   [this](bool on) { m_settings.set(QStringLiteral("notify_in_app"), on); });
    _add_check_row(QStringLiteral("Notificar no sistema"), QStringLiteral("Notificação na bandeja do Windows"),
                   m_settings.notify_system(),
                   [this](bool on) { m_settings.set(QStringLiteral("notify_system"), on); });

    _add_section(QStringLiteral("TIPOS DE EVENTO"));
    for (const EventRow &row : event_rows()) {
        const QString type = QString::fromLatin1(row.type);
        // The type is captured by value because the local ends with this turn of the loop, long
        // before the box is toggled.
        _add_check_row(row.label, row.description, m_settings.notify_event(type), [this, type](bool on) {
            m_settings.set(QStringLiteral("notify_event_") + type, on);
        });
    }

    _add_section(QStringLiteral("JANELA"));
    _add_auto_hide_row();
    // Takes up spare height, so that the rows stay together at the top when the panel is taller
    // than they are.
    m_content_layout->addStretch();

    // QScrollArea needs the content's layout in place before it is given the widget; it also takes
    // ownership of the widget.
    scroll->setWidget(m_content);
    root->addWidget(scroll, 1);
}

void SettingsPanel::_add_section(const QString &text)
{
    // The gap goes above each section but the first, which the content margin already sets off.
    if (m_has_section)
        m_content_layout->addSpacing(8);
    m_has_section = true;
    auto *label = new QLabel(text, m_content);
    label->setObjectName(QStringLiteral("SettingsSection"));
    m_content_layout->addWidget(label);
}

// The checked argument is just the starting state: nothing here moves the box when the setting is
// changed elsewhere. The writer runs on each later toggle, whether by the user or by code through
// the returned box.
QCheckBox *SettingsPanel::_add_check_row(const QString &label, const QString &description, bool checked,
                                         std::function<void(bool)> writer)
{
    auto *row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("SettingsRow"));
    row->setMinimumHeight(58);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 11, 0, 11);
    layout->setSpacing(16);

    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("SettingsLabel"));
    name->setMinimumHeight(20);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(name);
    auto *desc = new QLabel(description, row);
    desc->setObjectName(QStringLiteral("SettingsDesc"));
    desc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    desc->setWordWrap(false);
    texts->addWidget(desc);
    layout->addLayout(texts, 1);

    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("SettingsCheckbox"));
    box->setChecked(checked);
    // Connected only now, so that setting the initial state writes nothing.
    connect(box, &QCheckBox::toggled, this, [writer = std::move(writer)](bool on) { writer(on); });
    layout->addWidget(box, 0, Qt::AlignVCenter);

    m_content_layout->addWidget(row);
    return box;
}

void SettingsPanel::_add_auto_hide_row()
{
    auto *row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("SettingsRow"));
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 11, 0, 11);
    layout->setSpacing(8);

    auto *name = new QLabel(QStringLiteral("Janela reduzida"), row);
    name->setObjectName(QStringLiteral("SettingsLabel"));
    name->setMinimumHeight(20);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(name);
    auto *desc = new QLabel(QStringLiteral("Esconde a janela em um filete; passe o mouse para revelar"), row);
    desc->setObjectName(QStringLiteral("SettingsDesc"));
    desc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    desc->setWordWrap(true);
    layout->addWidget(desc);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    const QString stored = m_settings.auto_hide_mode();
    for (const auto &[value, text] : AUTO_HIDE_OPTIONS) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(QStringLiteral("SegmentBtn"));
        button->setCursor(Qt::PointingHandCursor);
        // A stored value that is none of the options leaves all buttons inactive. The property is
        // set before the button is first shown and styled, so no repolish is needed here.
        button->setProperty("active", value == stored);
        // A lambda cannot capture a structured binding in C++17, so a plain copy is captured.
        const QString chosen = value;
        connect(button, &QPushButton::clicked, this, [this, chosen] { _on_segment_clicked(chosen); });
        buttons->addWidget(button);
        m_segments.append({value, button});
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    m_content_layout->addWidget(row);
}

void SettingsPanel::_on_segment_clicked(const QString &value)
{
    // The buttons are not checkable, so this loop is what keeps a single one active: after a click
    // on "side", the off and top buttons turn false and side turns true.
    for (const auto &[option, button] : std::as_const(m_segments)) {
        button->setProperty("active", option == value);
        repolish(button);
    }
    // The store is told before the signal goes out, so a directly connected slot runs after the
    // write. A click on the button already active stores and signals again.
    m_settings.set(QStringLiteral("auto_hide_mode"), value.toStdString());
    emit auto_hide_mode_changed(value);
}
