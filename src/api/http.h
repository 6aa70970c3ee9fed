#pragma once

#include "api/failure.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <optional>

struct CurlLibrary;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using HttpQuery = QList<QPair<QString, QString>>;

// What one GET gave: an answer (status and body) or a transport error.
struct HttpResult {
    long status = 0;  // 0 when no answer arrived
    QByteArray body;
    QString error;    // non-empty when the transfer failed (connection, time-out, abort, size)
    FailureKind transfer_failure = FailureKind::NETWORK; // the kind of that failure
    QString url;      // the address asked, as url_for_report gives it

    bool transferred() const { return error.isEmpty(); }
    // An answer arrived and its status is 2xx.
    bool ok() const { return transferred() && status >= 200 && status < 300; }
    // Why the result is not ok(): the transfer's failure or HTTP_STATUS.
    FailureKind failure() const { return transferred() ? FailureKind::HTTP_STATUS : transfer_failure; }
    // The failure in technical terms: "GET <url>: <curl's text>" or
    // "GET <url>: status 503".
    QString failure_detail() const;
};

// Per-request choices.
struct HttpOptions {
    HttpHeaders headers;             // added to (or replacing) the default headers
    std::optional<double> timeout_s; // total time of the request; the client's default otherwise
    bool follow_redirects = false;
};

// A small synchronous HTTP client over libcurl, meant for worker threads.
// One object keeps one easy handle, so sequential requests reuse the
// connection. Certificates are verified and proxies are taken from the
// environment, as curl does. An object is used by one thread at a time;
// abort() may be called from any thread.
class HttpClient final
{
public:
    // Answers larger than this are cut off and count as a failure. The
    // largest real answer (a Grand Slam's whole scoreboard) is under 2 MB.
    static constexpr qint64 MAX_BODY_BYTES = 16LL * 1024 * 1024;
    // Capacity kept free after the end of every body: the JSON reader reads
    // a few bytes past the text and so can parse the body where it is.
    static constexpr qsizetype BODY_SPARE_BYTES = 64;

    explicit HttpClient(HttpHeaders default_headers = {}, double timeout_s = 12.0);
    ~HttpClient();
    Q_DISABLE_COPY_MOVE(HttpClient)

    // GET url with the query parameters appended in order, each escaped.
    HttpResult get(const QString &url, const HttpQuery &query = {}, const HttpOptions &options = {});

    // Ends the running transfer at once, and every later one until
    // reset_abort(). Safe from any thread.
    void abort();
    void reset_abort();

    // Releases the connection; a later get opens a new one.
    void close();

    double timeout() const { return m_timeout_s; }

    // Loads and sets up libcurl now instead of at the first transfer; safe
    // from any thread.
    static void global_init();
    // Ends every transfer of every client, now and from now on (quitting).
    static void abort_all();
    // Lets transfers run again after abort_all(), for an application
    // started anew in the same process.
    static void resume_all();
    static bool all_aborted();

    // The URL that get() would ask for (exposed for tools and tests).
    static QString build_url(const QString &url, const HttpQuery &query);

private:
    bool aborted() const;
    void ensure_handles(const CurlLibrary &curl);

    HttpHeaders m_default_headers;
    double m_timeout_s = 12.0;
    void *m_easy = nullptr;
    void *m_multi = nullptr;
    std::atomic_bool m_abort{false};
};
