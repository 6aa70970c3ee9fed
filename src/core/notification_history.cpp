/*
 * Holds a short list of notifications in memory and mirrors it to a JSON file. The constructor
 * reads the file, trims it by age and count, and writes it back only if the trim dropped
 * something. After that, each change edits the list and goes through save(), which rewrites the
 * whole file unless a hold postpones it.
 */
#include "core/notification_history.h"

#include "core/notifier.h"
#include "core/store_file.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

const QString FILE_NAME = QStringLiteral("notification_history.json");
constexpr qsizetype MAX_ENTRIES = 10;
constexpr int MAX_AGE_DAYS = 7;
const QString TIMESTAMP_FORMAT = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

// The text fields of an entry, in file order; "read" follows them.
constexpr std::array<const char *, 5> TEXT_FIELDS = {"id", "event_type", "player_name", "detail", "timestamp"};

// The order must match TEXT_FIELDS, since reading and writing both pair the two by index: 3 is
// "detail" in each. A swapped pair would still compile and file texts under the wrong names.
QString HistoryEntry::*text_member(std::size_t i)
{
    static constexpr std::array<QString HistoryEntry::*, 5> members = {
        &HistoryEntry::id, &HistoryEntry::event_type, &HistoryEntry::player_name, &HistoryEntry::detail,
        &HistoryEntry::timestamp};
    return members[i];
}

// One row of the file, or nothing when the row makes the whole file unusable:
// a member that is not a field, a missing text field, or a text field holding
// something other than a text.
std::optional<HistoryEntry> entry_from_json(const Json &row)
{
    HistoryEntry entry;
    std::array<bool, TEXT_FIELDS.size()> seen{};
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // The value goes to json_truth() without a type check, unlike the text fields. A row
        // without "read" counts as unread.
        if (it.key() == "read") {
            entry.read = json_truth(it.value());
            continue;
        }
        std::size_t field = 0;
        while (field < TEXT_FIELDS.size() && it.key() != TEXT_FIELDS[field])
            ++field;
        // The search stops at 5 when no name matched; that is tested first, because 5 is no valid
        // index for the lines below.
        if (field == TEXT_FIELDS.size() || !it.value().is_string())
            return std::nullopt;
        entry.*text_member(field) = to_qstring(it.value().get_ref<const Json::string_t &>());
        seen[field] = true;
    }
    for (const bool present : seen) {
        if (!present)
            return std::nullopt;
    }
    return entry;
}

} // namespace

NotificationHistory::NotificationHistory()
    : NotificationHistory([] { return QDateTime::currentDateTime(); })
{
}

NotificationHistory::NotificationHistory(Clock clock)
    : m_clock(std::move(clock))
{
    load();
    if (keep_what_a_push_would())
        save();
}

void NotificationHistory::load()
{
    const StoreRead stored = read_store(FILE_NAME);
    if (!stored.ok() || !stored.value.is_array())
        return;
    QList<HistoryEntry> entries;
    for (const Json &row : stored.value) {
        if (!row.is_object())
            continue;
        std::optional<HistoryEntry> entry = entry_from_json(row);
        // A row that is not an object is merely skipped, but a bad field abandons the load. The
        // rows are gathered in a local list, so m_entries then stays empty rather than half
        // filled.
        if (!entry)
            return;
        entries.append(std::move(*entry));
    }
    m_entries = std::move(entries);
}

bool NotificationHistory::keep_what_a_push_would()
{
    // With the clock at 10 May 12:00 the cutoff is 3 May 12:00: an entry stamped exactly then
    // goes, one stamped a second later stays.
    const QDateTime cutoff = m_clock().addDays(-MAX_AGE_DAYS);
    QList<HistoryEntry> kept;
    for (HistoryEntry &entry : m_entries) {
        if (kept.size() == MAX_ENTRIES)
            break;
        // A timestamp that is not a local date-time of ours cannot be shown
        // to be recent, so it expires as well.
        const QDateTime stamp = QDateTime::fromString(entry.timestamp, TIMESTAMP_FORMAT);
        if (stamp.isValid() && stamp > cutoff)
            kept.append(std::move(entry));
    }
    // Moving entries out did not shrink m_entries, so the sizes differ both for expired entries
    // and for those past the tenth.
    const bool dropped = kept.size() != m_entries.size();
    m_entries = std::move(kept);
    return dropped;
}

void NotificationHistory::push(const NotificationEvent &event)
{
    HistoryEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.event_type = event.event_type;
    entry.player_name = event.player_name;
    entry.detail = event.detail;
    entry.timestamp = m_clock().toString(TIMESTAMP_FORMAT);
    m_entries.prepend(std::move(entry));
    // Only the count is limited here. Age is checked when the history is built, so during a long
    // run an entry can grow older than seven days.
    if (m_entries.size() > MAX_ENTRIES)
        m_entries.resize(MAX_ENTRIES);
    save();
}

void NotificationHistory::mark_all_read()
{
    if (unread_count() == 0)
        return;
    for (HistoryEntry &entry : m_entries)
        entry.read = true;
    save();
}

void NotificationHistory::delete_entry(const QString &id)
{
    m_entries.removeIf([&id](const HistoryEntry &entry) { return entry.id == id; });
    save();
}

void NotificationHistory::clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    save();
}

QList<HistoryEntry> NotificationHistory::entries() const
{
    return m_entries;
}

int NotificationHistory::unread_count() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const HistoryEntry &e) { return !e.read; }));
}

void NotificationHistory::hold_saves()
{
    m_save_holds.hold();
}

void NotificationHistory::release_saves()
{
    if (m_save_holds.release())
        save();
}

void NotificationHistory::save()
{
    if (m_save_holds.postpone())
        return;
    Json rows = Json::array();
    for (const HistoryEntry &entry : m_entries) {
        Json row = Json::object();
        for (std::size_t i = 0; i < TEXT_FIELDS.size(); ++i)
            row[TEXT_FIELDS[i]] = to_utf8(entry.*text_member(i));
        // Written last, after the text fields; ordered_json keeps the members in the order they
        // were added.
        row["read"] = entry.read;
        rows.push_back(std::move(row));
    }
    // A failed write keeps the list in memory; the next change saves it all.
    write_store(FILE_NAME, rows);
}
