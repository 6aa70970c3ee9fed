/*
 * Holds the favourites and the known players in memory and mirrors both to JSON files. The
 * constructors load the data, and queries answer from memory without touching the disk. A change
 * goes into memory first, then save() rewrites the whole file from it in code-point order. A
 * failed write is not reported: memory keeps the change, and the next save writes it along with
 * everything else.
 */
#include "core/watchlist.h"

#include "core/assets.h"
#include "core/store_file.h"

namespace {

using Json = nlohmann::ordered_json;

const QString WATCHLIST_FILE = QStringLiteral("watchlist.json");
const QString KNOWN_PLAYERS_FILE = QStringLiteral("known_players.json");

} // namespace

// ---------------------------------------------------------------------------
// Watchlist

WatchlistStore::WatchlistStore()
{
    const StoreRead stored = read_store(WATCHLIST_FILE);
    // A missing, unreadable or broken file gives an empty list; nothing is written until the first
    // add or remove.
    if (!stored.ok() || !stored.value.is_array())
        return;
    // Only texts can name a player; anything else in the array is dropped
    // and disappears from the file at the next save.
    for (const Json &element : stored.value) {
        if (element.is_string())
            m_names.insert(to_qstring(element.get_ref<const Json::string_t &>()));
    }
}

void WatchlistStore::add(const QString &name)
{
    m_names.insert(name);
    save();
}

void WatchlistStore::remove(const QString &name)
{
    m_names.remove(name);
    save();
}

bool WatchlistStore::contains(const QString &name) const
{
    return m_names.contains(name);
}

QSet<QString> WatchlistStore::all() const
{
    return m_names;
}

void WatchlistStore::save() const
{
    Json names = Json::array();
    // A set has no order of its own; sorting gives the same names the same file each time.
    for (const QString &name : sorted_by_code_point(m_names.values()))
        names.push_back(to_utf8(name));
    write_store(WATCHLIST_FILE, names);
}

// ---------------------------------------------------------------------------
// Known players

PlayerCache::PlayerCache()
    : PlayerCache(assets_dir() + QStringLiteral("/seed_players.json"))
{
}

PlayerCache::PlayerCache(const QString &seed_path)
{
    StoreRead stored = read_store(KNOWN_PLAYERS_FILE);
    // A file that parses is authoritative even when it is not an object:
    // the seed only stands in for a file that is missing or broken.
    if (!stored.ok())
        stored = read_json_file(seed_path);
    if (!stored.ok() || !stored.value.is_object())
        return;
    for (auto it = stored.value.cbegin(); it != stored.value.cend(); ++it) {
        const QString name = to_qstring(it.key());
        if (it.value().is_string()) {
            m_players.insert(name, to_qstring(it.value().get_ref<const Json::string_t &>()));
        } else {
            // The name stays known with an empty code, and the mark lets merge() take whatever
            // code comes next, even an empty one.
            m_players.insert(name, QString());
            m_without_code.insert(name);
        }
    }
}

void PlayerCache::merge(const QMap<QString, QString> &players)
{
    bool changed = false;
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        const auto known = m_players.find(it.key());
        // remove() both tests and clears the mark, so a marked name counts as new just once. For a
        // known, unmarked name with "ITA", an incoming "" or "ITA" changes nothing, while "FRA"
        // replaces it.
        if (known == m_players.end() || m_without_code.remove(it.key())) {
            m_players.insert(it.key(), it.value());
            changed = true;
        } else if (!it.value().isEmpty() && it.value() != *known) {
            *known = it.value();
            changed = true;
        }
    }
    if (changed)
        save();
}

QMap<QString, QString> PlayerCache::all() const
{
    return m_players;
}

void PlayerCache::save() const
{
    Json players = Json::object();
    MemberIndex index;
    for (const QString &name : sorted_by_code_point(m_players.keys()))
        index.set(players.get_ref<Json::object_t &>(), to_utf8(name), to_utf8(m_players.value(name)));
    write_store(KNOWN_PLAYERS_FILE, players);
}
