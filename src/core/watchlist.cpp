#include "core/watchlist.h"

#include "core/assets.h"
#include "core/store_file.h"

#include <algorithm>
#include <utility>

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
    : m_seed_path(seed_path)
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
            put(name, to_qstring(it.value().get_ref<const Json::string_t &>()));
        } else {
            put(name, QString());
            m_without_code.insert(name);
        }
    }
    // A file written before the bounds held; it shrinks at the next save.
    forget_beyond_bounds();
}

void PlayerCache::merge(const QMap<QString, QString> &players)
{
    ++m_merges;
    bool changed = false;
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        m_last_seen.insert(it.key(), m_merges);
        const auto known = m_players.constFind(it.key());
        if (known == m_players.cend() || m_without_code.remove(it.key())) {
            put(it.key(), it.value());
            changed = true;
        } else if (!it.value().isEmpty() && it.value() != *known) {
            put(it.key(), it.value());
            changed = true;
        }
    }
    if (!changed)
        return;
    forget_beyond_bounds();
    save();
}

namespace {

// The bytes of a name or code as the file writes it: quoted and escaped.
qint64 json_text_bytes(const QString &text)
{
    qint64 bytes = 2;
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '"' || u == '\\' || u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t')
            bytes += 2;
        else if (u < 0x20)
            bytes += 6;
        else
            bytes += 1;
    }
    return bytes;
}

// One member's line: the indent, the name, ": ", the code, a comma and a
// line break of up to two characters.
qint64 member_bytes(const QString &name, const QString &code)
{
    return json_text_bytes(name) + json_text_bytes(code) + 7;
}

} // namespace

void PlayerCache::put(const QString &name, const QString &code)
{
    const auto known = m_players.find(name);
    if (known != m_players.end()) {
        m_file_bytes -= member_bytes(name, *known);
        *known = code;
    } else {
        m_players.insert(name, code);
    }
    m_file_bytes += member_bytes(name, code);
}

bool PlayerCache::beyond_bounds() const
{
    return m_players.size() > MAX_PLAYERS || m_file_bytes > MAX_FILE_BYTES;
}

bool PlayerCache::forget_beyond_bounds()
{
    if (!beyond_bounds())
        return false;
    // Read only now: a cache within its bounds never needs it.
    QSet<QString> seed;
    const StoreRead seed_file = read_json_file(m_seed_path);
    if (seed_file.ok() && seed_file.value.is_object()) {
        for (auto it = seed_file.value.cbegin(); it != seed_file.value.cend(); ++it)
            seed.insert(to_qstring(it.key()));
    }
    QList<std::pair<quint64, QString>> candidates;
    candidates.reserve(m_players.size());
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (!seed.contains(it.key()))
            candidates.append({m_last_seen.value(it.key(), 0), it.key()});
    }
    // Least recently seen first; among players seen together, in name order.
    std::sort(candidates.begin(), candidates.end());
    bool forgot = false;
    for (const auto &candidate : std::as_const(candidates)) {
        if (!beyond_bounds())
            break;
        const QString &name = candidate.second;
        m_file_bytes -= member_bytes(name, m_players.take(name));
        m_without_code.remove(name);
        m_last_seen.remove(name);
        forgot = true;
    }
    return forgot;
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
