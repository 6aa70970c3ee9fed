/*
 * Holds the preferences as one ordered JSON object in memory. The constructor merges the stored
 * file with the table of defaults, the getters look a key up through find() and fall back when it
 * is absent, and set() changes the object and writes all of it back. Stored keys that the table
 * does not know are kept.
 */
#include "core/settings.h"

#include "core/store_file.h"

#include <array>
#include <utility>
#include <vector>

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
    // The array size has to follow the rows: one row too many does not compile, but one too few
    // leaves an entry whose key is null.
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
    Json::object_t &values = m_values.get_ref<Json::object_t &>();
    StoreRead stored = read_store(FILE_NAME);
    // Here the defaults live in memory only; no file is written until the first set().
    if (!stored.ok() || !stored.value.is_object()) {
        for (const Default &d : defaults())
            m_index.set(values, d.key, d.value);
        return;
    }
    // The defaults' keys first, in table order, each with its stored value
    // when the file has one; the other stored keys follow in the file's
    // order and are written back as they came.
    Json::object_t &members = stored.value.get_ref<Json::object_t &>();
    const MemberIndex stored_index;
    std::vector<bool> taken(members.size(), false);
    for (const Default &d : defaults()) {
        // A position outside the members means that the file lacks the key.
        const std::size_t at = stored_index.find(members, d.key);
        if (at < members.size()) {
            m_index.set(values, d.key, std::move(members.begin()[std::ptrdiff_t(at)].second));
            // The value has been moved out, so the second pass must skip this member or it would
            // store the emptied value over the good one. A file with "x" and then "theme" ends up
            // with "theme" in its third table place and "x" after all twelve defaults.
            taken[at] = true;
        } else {
            m_index.set(values, d.key, d.value);
        }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!taken[i]) {
            auto &member = members.begin()[std::ptrdiff_t(i)];
            m_index.set(values, member.first, std::move(member.second));
        }
    }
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
    // For example "game" reads "notify_event_game", which is off by default.
    return bool_or(QStringLiteral("notify_event_") + event_type, true);
}

void SettingsStore::set(const QString &key, const nlohmann::ordered_json &value)
{
    // The write goes through m_index because find() looks keys up with it; changing m_values
    // directly would bypass the index.
    m_index.set(m_values.get_ref<Json::object_t &>(), to_utf8(key), value);
    // A failed write keeps the new value for the rest of the run; the next
    // set tries the whole file again.
    write_store(FILE_NAME, m_values);
}

nlohmann::ordered_json SettingsStore::value(const QString &key) const
{
    const Json *found = find(key);
    // A key stored as null and an absent key give the same result.
    return found ? *found : Json();
}

bool SettingsStore::bool_or(const QString &key, bool fallback) const
{
    const Json *found = find(key);
    // The fallback serves absent keys only: a stored value of another type is converted, not
    // replaced by the fallback.
    return found ? json_truth(*found) : fallback;
}

QString SettingsStore::text_or(const QString &key, const QString &fallback) const
{
    const Json *found = find(key);
    return found ? json_text(*found) : fallback;
}

const nlohmann::ordered_json *SettingsStore::find(const QString &key) const
{
    const Json::object_t &values = m_values.get_ref<const Json::object_t &>();
    const std::size_t at = m_index.find(values, to_utf8(key));
    // The pointer leads into m_values and holds only until the next set(), which may move the
    // members, so callers use it at once and hand out copies.
    return at < values.size() ? &values.begin()[std::ptrdiff_t(at)].second : nullptr;
}
