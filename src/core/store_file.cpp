#include "core/store_file.h"

#include "core/store_file_platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Objects this small are searched member by member: cheaper than a hash.
constexpr std::size_t SMALL_OBJECT = 8;

// Builds the value of a store file from the parser's events. The first
// container nested deeper than MAX_STORE_DEPTH stops the parse on the spot,
// so a file of nothing but brackets costs no more than its first few
// hundred bytes.
class StoreValueBuilder final
{
public:
    Json take() { return std::move(m_root); }

    bool null() { return put(Json()); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string &) { return put(Json(value)); }
    bool string(std::string &value) { return put(Json(std::move(value))); }
    // JSON text holds no binary values.
    bool binary(Json::binary_t &) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(std::string &key)
    {
        m_key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string &, const Json::exception &) { return false; }

private:
    // Puts a value where the parser stands: the whole document, the next
    // element of an array, or the member named by the last key (a repeated
    // key keeps its first place and takes the later value).
    Json &place(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return m_root;
        }
        Json &parent = *m_open.back().value;
        if (parent.is_array()) {
            auto &elements = parent.get_ref<Json::array_t &>();
            elements.push_back(std::move(value));
            return elements.back();
        }
        return m_open.back().index.set(parent.get_ref<Json::object_t &>(), std::move(m_key), std::move(value));
    }

    bool put(Json &&value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        if (m_open.size() >= std::size_t(MAX_STORE_DEPTH))
            return false;
        // The pointer stays valid: nothing is added to the parent while
        // this container is open.
        m_open.push_back({&place(std::move(container)), {}});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    // A container being filled, with the keys of its members when it is an
    // object.
    struct Open {
        Json *value;
        MemberIndex index;
    };

    Json m_root;
    std::vector<Open> m_open;
    std::string m_key;
};

} // namespace

std::size_t MemberIndex::find(const Members &members, const std::string &key) const
{
    if (members.size() <= SMALL_OBJECT && m_positions.empty()) {
        const auto it = std::find_if(members.cbegin(), members.cend(), [&key](const auto &m) { return m.first == key; });
        return std::size_t(it - members.cbegin());
    }
    catch_up(members);
    const auto it = m_positions.find(key);
    return it == m_positions.end() ? members.size() : it->second;
}

Json &MemberIndex::set(Members &members, std::string key, Json value)
{
    const std::size_t at = find(members, key);
    if (at < members.size()) {
        Json &member = members.begin()[std::ptrdiff_t(at)].second;
        member = std::move(value);
        return member;
    }
    // The vector under the ordered map: its own insertion would look for
    // the key once more, member by member.
    members.emplace_back(std::move(key), std::move(value));
    return members.back().second;
}

void MemberIndex::catch_up(const Members &members) const
{
    // Keys in an object are distinct, so every member not counted yet is
    // one appended since the last look-up.
    for (std::size_t i = m_positions.size(); i < members.size(); ++i)
        m_positions.emplace(members.cbegin()[std::ptrdiff_t(i)].first, i);
}

QString home_folder()
{
    const QString home = qEnvironmentVariable("CORVANE_HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString store_folder()
{
    return home_folder() + QStringLiteral("/.corvane");
}

QString store_path(const QString &name)
{
    return store_folder() + QLatin1Char('/') + name;
}

bool is_valid_utf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong below U+0800
            else if (c == 0xED)
                hi = 0x9F; // surrogates U+D800..U+DFFF
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong below U+10000
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

StoreRead parse_store_bytes(const QByteArray &bytes)
{
    StoreRead result;
    result.status = StoreReadStatus::Invalid;
    // The JSON parser would skip a byte-order mark silently; store files
    // never carry one, so a file that starts with it is not ours.
    if (bytes.startsWith("\xEF\xBB\xBF") || !is_valid_utf8(bytes))
        return result;
    StoreValueBuilder builder;
    try {
        if (!Json::sax_parse(bytes.cbegin(), bytes.cend(), &builder))
            return result;
    } catch (const std::exception &) {
        // Out of memory while building the value: no store we could use.
        return result;
    }
    result.status = StoreReadStatus::Ok;
    result.value = builder.take();
    return result;
}

StoreRead read_json_file(const QString &path)
{
    StoreRead result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = StoreReadStatus::Missing;
        return result;
    }
    // Only a regular file has a size to trust: a folder, a pipe or a device
    // (a link to /dev/zero) is no store, and opening a pipe would wait for a
    // writer that never comes.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.status = StoreReadStatus::Unreadable;
        return result;
    }
    // Too big to be ours: refused before a byte of it is read. The read is
    // bounded too, for a file that grows meanwhile.
    const qint64 size = file.size();
    if (size > MAX_STORE_BYTES) {
        result.status = StoreReadStatus::Invalid;
        return result;
    }
    const QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError) {
        result.status = StoreReadStatus::Unreadable;
        return result;
    }
    if (bytes.size() > MAX_STORE_BYTES) {
        result.status = StoreReadStatus::Invalid;
        return result;
    }
    return parse_store_bytes(bytes);
}

StoreRead read_store(const QString &name)
{
    return read_json_file(store_path(name));
}

QByteArray with_line_breaks(const QByteArray &lf_text, LineBreak line_break)
{
    if (line_break == LineBreak::Lf)
        return lf_text;
    QByteArray out = lf_text;
    out.replace("\n", "\r\n");
    return out;
}

QByteArray serialize_store(const nlohmann::ordered_json &value, LineBreak line_break)
{
    // dump() writes LF only between tokens: a line break inside a string is
    // escaped, so the conversion below never touches string content.
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return with_line_breaks(QByteArray(text.data(), qsizetype(text.size())), line_break);
}

namespace {

// A reason as it reads after "cannot save x: ": "no space left on device".
QString reason_text(QString reason, const char *fallback)
{
    reason = reason.trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        return QString::fromLatin1(fallback);
    reason[0] = reason[0].toLower();
    return reason;
}

bool fail(QString *failure, const QString &reason)
{
    if (failure)
        *failure = reason;
    return false;
}

} // namespace

bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *failure)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: that is exactly the
    // half-written file a crash must not leave behind.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a write that fails (a full disk) fails here: a
    // buffered one would only fail while the commit flushes it, and the
    // commit renames the short file over the good one all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(failure, reason_text(file.errorString(), "cannot be created"));
    // A write cut short (the disk filled up on the way) is tried on, and
    // the next one tells why it cannot go on.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = reason_text(file.errorString(), "write failed");
            file.cancelWriting();
            return fail(failure, reason);
        }
        written += n;
    }
    // The commit syncs too, but ignores a failure; a file system that
    // allocates late (or a network one) reports the full disk only here.
    if (QString reason; !sync_before_commit(file, &reason)) {
        file.cancelWriting();
        return fail(failure, reason_text(reason, "sync failed"));
    }
    if (!file.commit())
        return fail(failure, reason_text(file.errorString(), "cannot replace the file"));
    return true;
}

bool write_store(const QString &name, const nlohmann::ordered_json &value)
{
    std::optional<QString> failure;
    try {
        const QString folder = store_folder();
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        } else {
            QString reason;
            if (!write_file_atomically(folder + QLatin1Char('/') + name, serialize_store(value), &reason))
                failure = reason;
        }
    } catch (const std::exception &) {
        // A failed save must never end the program; the caller keeps its
        // in-memory state and the next change tries again.
        failure = QStringLiteral("out of memory");
    }
    report_save_outcome(name, name, failure);
    return !failure;
}

void report_save_outcome(const QString &kind, const QString &what, const std::optional<QString> &failure)
{
    static std::mutex mutex;
    static QSet<QString> failing;
    std::lock_guard lock(mutex);
    if (!failure) {
        failing.remove(kind);
        return;
    }
    if (failing.contains(kind))
        return;
    failing.insert(kind);
    qWarning().noquote() << QStringLiteral("corvane: cannot save %1: %2").arg(what, *failure);
}

bool json_truth(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<Json::number_integer_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<Json::number_unsigned_t>() != 0;
    case Json::value_t::number_float:
        return value.get<Json::number_float_t>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const Json::string_t &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return !value.empty();
    case Json::value_t::discarded:
        return false;
    }
    return true;
}

QString json_text(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return to_qstring(value.get_ref<const Json::string_t &>());
    return to_qstring(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString to_qstring(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string to_utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

namespace {

bool utf8_less(const QByteArray &a, const QByteArray &b)
{
    // UTF-8 bytes compared as unsigned values order exactly as the code
    // points do; UTF-16 units would put U+10000 and above before U+E000.
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

} // namespace

bool code_point_less(const QString &a, const QString &b)
{
    return utf8_less(a.toUtf8(), b.toUtf8());
}

QStringList sorted_by_code_point(QStringList names)
{
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (QString &name : names)
        keyed.emplace_back(name.toUtf8(), std::move(name));
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return utf8_less(a.first, b.first); });
    QStringList sorted;
    sorted.reserve(names.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}
