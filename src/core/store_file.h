#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>

// The one reader and writer of the small JSON files in ~/.corvane that every
// store keeps. Files are UTF-8 without byte-order mark, indented by two
// spaces with one element or member per line, non-ASCII characters as they
// are, the platform's line breaks and no line break at the end. Writes are
// atomic: a crash, a power cut or a full disk during a save leaves the old
// file whole.

enum class LineBreak { Lf, CrLf };

// CR LF on Windows, LF elsewhere.
LineBreak platform_line_break();

// The biggest store file read (the biggest real one, the known players, is
// well under 1 MiB) and the deepest nesting accepted (real stores nest two
// levels).
constexpr qint64 MAX_STORE_BYTES = 16 * 1024 * 1024;
constexpr int MAX_STORE_DEPTH = 200;

enum class StoreReadStatus {
    Ok,
    Missing,    // no such file
    Unreadable, // exists but is no regular file or cannot be read (a folder, a pipe, no permission)
    Invalid,    // larger than MAX_STORE_BYTES, not strict UTF-8, a byte-order mark,
                // not valid JSON, or nested deeper than MAX_STORE_DEPTH
};

struct StoreRead {
    StoreReadStatus status = StoreReadStatus::Missing;
    nlohmann::ordered_json value; // null unless status is Ok

    bool ok() const { return status == StoreReadStatus::Ok; }
};

// Finds the members of one ordered JSON object by key without walking them.
// ordered_json's own find and operator[] compare the key with every member
// in turn, so filling or reading an object of n members that way costs n²
// comparisons; this keeps a hash of the keys once the object has more than a
// few members. It follows the object it is used with as long as members are
// only ever added at the end (through set(), or by anyone else) and never
// erased.
class MemberIndex final
{
public:
    using Members = nlohmann::ordered_json::object_t;

    // The position of the member with the key, or members.size().
    std::size_t find(const Members &members, const std::string &key) const;
    // Replaces the value of the member with the key, or appends a new member.
    nlohmann::ordered_json &set(Members &members, std::string key, nlohmann::ordered_json value);

private:
    void catch_up(const Members &members) const;

    mutable std::unordered_map<std::string, std::size_t> m_positions;
};

// The folder the profile lives in: $CORVANE_HOME when it is set and not
// empty, else the user's home folder (on Windows the profile folder, which
// no variable moves: HOME is not read there). Read at the time of the call.
QString home_folder();
// <home folder>/.corvane.
QString store_folder();
// <home folder>/.corvane/<name>.
QString store_path(const QString &name);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(const QByteArray &bytes);

// Parses the bytes of a store file: Ok with the value, or Invalid.
StoreRead parse_store_bytes(const QByteArray &bytes);
StoreRead read_json_file(const QString &path);
// read_json_file(store_path(name)).
StoreRead read_store(const QString &name);

// The value in the store layout. Invalid UTF-8 inside a string becomes
// U+FFFD instead of failing.
QByteArray serialize_store(const nlohmann::ordered_json &value, LineBreak line_break = platform_line_break());
// Turns the LF line breaks of a text into the given style.
QByteArray with_line_breaks(const QByteArray &lf_text, LineBreak line_break);

// Replaces the file's content through a temporary file, synced to disk and
// renamed over the file. A step that fails (open, write, sync, rename; a
// full disk fails the write) leaves the old file byte for byte as it was:
// false then, with the reason in `failure` when one is given.
bool write_file_atomically(const QString &path, const QByteArray &bytes, QString *failure = nullptr);
// Creates the store folder when missing and writes the value in the store layout.
// Never throws; false when the file could not be written, which is said
// on standard error (report_save_outcome).
bool write_store(const QString &name, const nlohmann::ordered_json &value);

// Says on standard error that a save failed, "corvane: cannot save <what>:
// <reason>", once for a run of failures of one kind of file (`kind`): a full
// disk fails every change and every refresh, and one line tells it. A save
// of that kind that succeeds ends the run. Any thread.
void report_save_outcome(const QString &kind, const QString &what, const std::optional<QString> &failure);

// False for false, null, the number 0, "", [] and {}; true for anything else.
bool json_truth(const nlohmann::ordered_json &value);

// A stored string unchanged, any other value as its JSON text.
QString json_text(const nlohmann::ordered_json &value);

QString to_qstring(const std::string &utf8);
std::string to_utf8(const QString &text);

// Sorted in ascending Unicode code-point order (not UTF-16 unit order).
QStringList sorted_by_code_point(QStringList names);
bool code_point_less(const QString &a, const QString &b);
