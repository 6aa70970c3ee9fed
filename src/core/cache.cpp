#include "core/cache.h"

#include "core/store_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------------------
// Match lists

namespace {

// How long a list stays fresh: shorter than the refresh interval that the
// same list sets (15 s / 30 s), so every timer tick fetches anew.
constexpr double LIVE_TTL = 10.0;
constexpr double ACTIVE_TTL = 28.0;

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool has_live(const MatchList &matches)
{
    return std::any_of(matches.cbegin(), matches.cend(),
                       [](const Match &m) { return m.status == MatchStatus::LIVE; });
}

} // namespace

MatchCache::MatchCache(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&steady_seconds))
{
}

std::optional<MatchList> MatchCache::get(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    const double ttl = has_live(it->matches) ? LIVE_TTL : ACTIVE_TTL;
    if (m_clock() - it->stored_at < ttl)
        return it->matches;
    m_entries.erase(it);
    return std::nullopt;
}

void MatchCache::set(const QString &key, const MatchList &matches)
{
    std::lock_guard lock(m_mutex);
    m_entries.insert(key, Entry{matches, m_clock()});
}

void MatchCache::invalidate(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_entries.remove(key);
}

// ---------------------------------------------------------------------------
// Flag images

namespace {

QString flags_folder()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = home_folder();
    return base + QStringLiteral("/Corvane/flags");
}

} // namespace

bool is_safe_flag_code(const QString &code)
{
    if (code.isEmpty() || code.size() > 8)
        return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

FlagCache::FlagCache()
    : m_folder(flags_folder())
{
    QDir().mkpath(m_folder);
}

std::optional<QByteArray> FlagCache::get(const QString &code)
{
    if (!is_safe_flag_code(code))
        return std::nullopt;
    const QString key = code.toLower();
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_images.constFind(key);
        if (it != m_images.constEnd())
            return *it;
    }
    QFile file(m_folder + QLatin1Char('/') + key + QStringLiteral(".png"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::lock_guard lock(m_mutex);
    m_images.insert(key, bytes);
    return bytes;
}

bool FlagCache::set(const QString &code, const QByteArray &bytes)
{
    if (!is_safe_flag_code(code))
        return false;
    const QString key = code.toLower();
    {
        std::lock_guard lock(m_mutex);
        m_images.insert(key, bytes);
    }
    // Written under a temporary name and renamed, so a reader never takes a
    // half-written file for the flag.
    return write_file_atomically(m_folder + QLatin1Char('/') + key + QStringLiteral(".png"), bytes);
}
