#pragma once

#include "api/models.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// Short-lived lists of matches per date (ISO text), on a monotonic clock.
// An entry lives 10 s when its list holds a live match, 28 s otherwise.
class MatchCache final
{
public:
    // Seconds on a monotonic clock; tests drive their own.
    using Clock = std::function<double()>;

    explicit MatchCache(Clock clock = {});
    Q_DISABLE_COPY_MOVE(MatchCache)

    std::optional<MatchList> get(const QString &key);
    void set(const QString &key, const MatchList &matches);
    void invalidate(const QString &key);

private:
    struct Entry {
        MatchList matches;
        double stored_at = 0.0;
    };
    Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

// Country codes come from outside and become file names and URL paths: only
// 1 to 8 ASCII letters or digits are ever used for a flag.
bool is_safe_flag_code(const QString &code);

// The largest flag taken: real ones are a few kilobytes.
constexpr qint64 MAX_FLAG_BYTES = 1024 * 1024;

// Whether the bytes are a whole PNG image: the signature, then chunks whose
// checksums hold, IHDR first and IEND last with nothing after it. A web
// page (a captive portal's, sent with status 200), an SVG or a PNG cut
// short is no flag.
bool is_png(const QByteArray &bytes);

// Raw flag PNG bytes per lower-case country code, in memory and in
// <APPDATA, else home_folder()>/Corvane/flags/<code>.png. Written by flag workers,
// read by the GUI thread.
class FlagCache final
{
public:
    FlagCache();
    Q_DISABLE_COPY_MOVE(FlagCache)

    // From memory, else from the code's file when that is a regular file of
    // at most MAX_FLAG_BYTES holding a PNG (a pipe, a device or anything
    // else in its place counts as no file, and costs no wait).
    std::optional<QByteArray> get(const QString &code);
    // Stores in memory and on disk; false when the file could not be written.
    bool set(const QString &code, const QByteArray &bytes);
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_images;
};
