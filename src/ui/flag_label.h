#pragma once

#include <QLabel>
#include <QList>
#include <QString>

#include <array>

class FlagCache;

// How long after each failed download of a code the next one starts: a
// tray app runs for days, and a short outage of the flag host must not
// leave its flags blank until the next start. After the last the code is
// not tried again in the run.
inline constexpr std::array<int, 3> FLAG_RETRY_DELAYS_MS = {60'000, 5 * 60'000, 15 * 60'000};

// A 24 x 16 label with the flag of one country code. It shows the flag at
// once when the image is known and otherwise as soon as its download ends.
// All labels of the process share one decoded image per code and at most
// one download per code; at most MAX_FLAG_DOWNLOADS codes download at once,
// the others wait in order of request, and a code whose labels are all gone
// before its turn is not downloaded. A download that fails is tried again
// after each of FLAG_RETRY_DELAYS_MS, its labels waiting meanwhile.
// Codes other than 1 to 8 ASCII letters or digits give a blank label that
// touches neither disk nor network. GUI thread only.
class FlagLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlagLabel)

public:
    FlagLabel(const QString &code, FlagCache &flag_cache, QWidget *parent = nullptr);
    ~FlagLabel() override;

    // Lower case.
    QString code() const { return m_code; }

private:
    // The completion step of a download, on the GUI thread.
    static void _on_worker_done(const QString &code, const QByteArray &bytes);
    // A download ended without an image: times its next try, or releases
    // the labels waiting for it after the last.
    static void _on_worker_finished(const QString &code);
    // The time of the code's next try has come (unless the labels were
    // reset since the try was timed).
    static void _retry(const QString &code, quint64 generation);
    // Starts queued downloads while fewer than MAX_FLAG_DOWNLOADS run.
    static void _start_queued();

    void _load();
    void _on_cc_loaded(const QString &code);
    void _apply(const QPixmap &pixmap);

    QString m_code;
    FlagCache &m_flag_cache;
};

// Drops the downloads still queued and blocks until every running one has
// ended. Runs when the event loop quits, before the flag cache that the
// downloads write into goes away.
void finish_flag_downloads();

// Test support: waits for every running download, then forgets every image,
// pending and failed code and waiting label, as a fresh run would start.
void reset_flag_labels_for_tests();
// Test support: the delays between the tries of a code (FLAG_RETRY_DELAYS_MS
// until the next reset).
void set_flag_retry_delays_for_tests(const QList<int> &delays_ms);
// Test support: number of labels still registered for downloads.
int waiting_flag_label_count();
