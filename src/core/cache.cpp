#include "core/cache.h"

#include "core/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <chrono>

// ---------------------------------------------------------------------------
// Match lists

namespace {

// How long a list stays fresh: shorter than the refresh interval that the
// same list sets (15 s / 30 s), so every timer tick fetches anew.
constexpr double LIVE_TTL = 10.0;
constexpr double ACTIVE_TTL = 28.0;

// A steady clock does not jump when the system time is set, so an entry's age stays true.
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
    // The lifetime comes from the stored list itself: one with a live match stored at 100 s is
    // returned at 109.9 s and erased at 110 s.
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

namespace {

quint32 crc32_of(const char *data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

quint32 big_endian_at(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

bool is_png(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1A\n", 8);
    if (bytes.size() > MAX_FLAG_BYTES || !bytes.startsWith(signature))
        return false;
    qsizetype at = signature.size();
    bool first = true;
    // Each chunk: its length, its type, its data and the checksum of the
    // type and the data.
    while (bytes.size() - at >= 12) {
        const quint32 length = big_endian_at(bytes, at);
        if (length > quint32(bytes.size() - at - 12))
            return false;
        const QByteArray type = bytes.mid(at + 4, 4);
        if (first && (type != "IHDR" || length != 13))
            return false;
        first = false;
        if (crc32_of(bytes.constData() + at + 4, qsizetype(length) + 4) != big_endian_at(bytes, at + 8 + length))
            return false;
        at += 12 + qsizetype(length);
        if (type == "IEND")
            return at == bytes.size();
    }
    return false;
}

// With dots, slashes and non-ASCII letters refused, a code cannot name a path outside the flags
// folder.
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
    const QString path = m_folder + QLatin1Char('/') + key + QStringLiteral(".png");
    // Only a regular file has a size to trust: opening a pipe would wait for
    // a writer, and a link to a device would be read without end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_FLAG_BYTES)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(MAX_FLAG_BYTES + 1);
    // Whatever an earlier run stored that is no flag is downloaded again.
    if (!is_png(bytes))
        return std::nullopt;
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
    const QString file = key + QStringLiteral(".png");
    const QString path = m_folder + QLatin1Char('/') + file;
    // A link in the folder is no flag: the flag takes its place, and what
    // it points to (a device, another file) is never written.
    if (QFileInfo(path).isSymbolicLink())
        QFile::remove(path);
    // Written under a temporary name and renamed, so a reader never takes a
    // half-written file for the flag.
    QString failure;
    const bool saved = write_file_atomically(path, bytes, &failure);
    report_save_outcome(QStringLiteral("flags"), QStringLiteral("flags/") + file,
                        saved ? std::nullopt : std::optional<QString>(failure));
    return saved;
}
