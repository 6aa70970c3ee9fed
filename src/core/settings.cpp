#include "core/settings.h"

#include "core/store_file.h"

#include <array>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

const QString FILE_NAME = QStringLiteral("settings.json");

struct Default {
    const char *key;
    Json value;
};

// Every key the program knows, in the order the file lists them.
const std::array<Default, 12> &defaults()
{
    static const std::array<Default, 12> table{{
        {"notify_in_app", true},
        {"notify_system", false},
        {"theme", "dark"},
        {"notify_event_started", true},
        {"notify_event_game", false},
        {"notify_event_set", true},
        {"notify_event_ended", true},
        {"notify_event_postponed", true},
        {"notify_event_resumed", true},
        {"notify_event_deuce", true},
        {"notify_event_break_point", true},
        {"auto_hide_mode", "off"},
    }};
    return table;
}

} // namespace

SettingsStore::SettingsStore()
    : m_values(Json::object())
{
    for (const Default &d : defaults())
        m_values[d.key] = d.value;

    StoreRead stored = read_store(FILE_NAME);
    if (!stored.ok() || !stored.value.is_object())
        return;
    // Stored members replace the defaults in place; unknown keys follow in
    // the file's order and are written back as they came.
    for (auto it = stored.value.begin(); it != stored.value.end(); ++it)
        m_values[it.key()] = std::move(it.value());
}

bool SettingsStore::notify_in_app() const
{
    return bool_or(QStringLiteral("notify_in_app"), true);
}

bool SettingsStore::notify_system() const
{
    return bool_or(QStringLiteral("notify_system"), false);
}

QString SettingsStore::theme() const
{
    return text_or(QStringLiteral("theme"), QStringLiteral("dark"));
}

QString SettingsStore::auto_hide_mode() const
{
    return text_or(QStringLiteral("auto_hide_mode"), QStringLiteral("off"));
}

bool SettingsStore::notify_event(const QString &event_type) const
{
    return bool_or(QStringLiteral("notify_event_") + event_type, true);
}

void SettingsStore::set(const QString &key, const nlohmann::ordered_json &value)
{
    m_values[to_utf8(key)] = value;
    // A failed write keeps the new value for the rest of the run; the next
    // set tries the whole file again.
    write_store(FILE_NAME, m_values);
}

nlohmann::ordered_json SettingsStore::value(const QString &key) const
{
    const auto it = m_values.find(to_utf8(key));
    return it == m_values.end() ? Json() : *it;
}

bool SettingsStore::bool_or(const QString &key, bool fallback) const
{
    const auto it = m_values.find(to_utf8(key));
    return it == m_values.end() ? fallback : json_truth(*it);
}

QString SettingsStore::text_or(const QString &key, const QString &fallback) const
{
    const auto it = m_values.find(to_utf8(key));
    return it == m_values.end() ? fallback : json_text(*it);
}
