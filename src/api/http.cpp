/*
 * Performs blocking GET requests with libcurl and turns each outcome into an HttpResult.
 * HttpClient::get builds the address and headers, then drives one easy handle through a multi
 * handle, because that loop can stop between short waits when an abort flag is raised. Body bytes
 * arrive through write_body into a Transfer on get's stack, and failure_of_code sorts curl's codes
 * into kinds. Both handles outlive a request, so get wipes the previous request's options before
 * setting its own.
 */
#include "api/http.h"

#include "api/curl_library.h"

#include <algorithm>
#include <mutex>

namespace {

// Shared by all clients and kept apart from m_abort, so reset_abort() on one client cannot undo
// abort_all().
std::atomic_bool g_abort_all{false};

// Filled by write_body during one transfer. too_large tells get that write_body itself stopped it,
// which curl reports only as a write error.
struct Transfer {
    QByteArray body;
    bool too_large = false;
};

size_t write_body(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // Checked before the append, so a body of exactly 16777216 bytes still passes and one byte
    // more stops the transfer.
    if (transfer->body.size() + static_cast<qint64>(bytes) > HttpClient::MAX_BODY_BYTES) {
        transfer->too_large = true;
        return 0; // makes curl stop with a write error
    }
    // Grows by doubling, with the spare bytes always behind the end.
    const qsizetype needed = transfer->body.size() + static_cast<qsizetype>(bytes) + HttpClient::BODY_SPARE_BYTES;
    // For two calls of 16384 bytes, the first reserves 16448; the second needs 32832 and so
    // doubles to 32896.
    if (transfer->body.capacity() < needed)
        transfer->body.reserve(std::max(needed, 2 * transfer->body.capacity()));
    transfer->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

CURL *easy_of(void *p)
{
    return static_cast<CURL *>(p);
}

CURLM *multi_of(void *p)
{
    return static_cast<CURLM *>(p);
}

// Lower-cases the name so that headers compare without regard to case: "User-Agent: x" gives
// "user-agent".
QByteArray header_name(const QByteArray &line)
{
    return line.left(line.indexOf(':')).trimmed().toLower();
}

FailureKind failure_of_code(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return FailureKind::NO_CONNECTION;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
        return FailureKind::NO_ANSWER;
    case CURLE_PARTIAL_FILE:
        return FailureKind::INCOMPLETE_ANSWER;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
        return FailureKind::INVALID_ANSWER;
    case CURLE_FILESIZE_EXCEEDED:
        return FailureKind::TOO_LARGE;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return FailureKind::CERTIFICATE;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return FailureKind::SECURE_CHANNEL;
    // Codes without a kind of their own, such as too many redirects, end here.
    default:
        return FailureKind::NETWORK;
    }
}

} // namespace

QString HttpResult::failure_detail() const
{
    const QString what = transferred() ? QStringLiteral("status %1").arg(status) : error;
    // Both values go in with one arg() call, so percent escapes in the address are not taken for
    // place markers.
    return QStringLiteral("GET %1: %2").arg(url, what);
}

void HttpClient::global_init()
{
    CurlLibrary::get();
}

void HttpClient::abort_all()
{
    g_abort_all = true;
}

void HttpClient::resume_all()
{
    g_abort_all = false;
}

bool HttpClient::all_aborted()
{
    return g_abort_all;
}

HttpClient::HttpClient(HttpHeaders default_headers, double timeout_s)
    : m_default_headers(std::move(default_headers))
    , m_timeout_s(timeout_s)
{
}

HttpClient::~HttpClient()
{
    close();
}

// The null checks and resets let close() run twice, as when the destructor follows an explicit
// call. It must not run during a get, which is still using both handles.
void HttpClient::close()
{
    // Handles exist only once the library is loaded.
    if (m_multi)
        CurlLibrary::get()->multi_cleanup(multi_of(m_multi));
    if (m_easy)
        CurlLibrary::get()->easy_cleanup(easy_of(m_easy));
    m_multi = nullptr;
    m_easy = nullptr;
}

// Each handle is checked separately, so one that could not be created is tried again at the next
// get.
void HttpClient::ensure_handles(const CurlLibrary &curl)
{
    if (!m_easy)
        m_easy = curl.easy_init();
    if (!m_multi)
        m_multi = curl.multi_init();
}

void HttpClient::abort()
{
    // The transfer loop looks at the flag every few milliseconds.
    m_abort = true;
}

void HttpClient::reset_abort()
{
    m_abort = false;
}

bool HttpClient::aborted() const
{
    return m_abort || g_abort_all;
}

QString HttpClient::build_url(const QString &url, const HttpQuery &query)
{
    if (query.isEmpty())
        return url;
    QByteArray out = url.toUtf8();
    // An address that already has a query is extended: "/games?a=1" with b = "x y" becomes
    // "/games?a=1&b=x%20y".
    out += url.contains(QLatin1Char('?')) ? '&' : '?';
    bool first = true;
    for (const auto &[key, value] : query) {
        if (!first)
            out += '&';
        first = false;
        // Everything but the unreserved characters of RFC 3986, as %XX.
        out += key.toUtf8().toPercentEncoding();
        out += '=';
        out += value.toUtf8().toPercentEncoding();
    }
    return QString::fromUtf8(out);
}

HttpResult HttpClient::get(const QString &url, const HttpQuery &query, const HttpOptions &options)
{
    HttpResult result;
    result.url = url_for_report(url);
    // Checked first, so an aborted client neither loads the library nor creates handles.
    if (aborted()) {
        result.error = QStringLiteral("aborted");
        result.transfer_failure = FailureKind::CANCELLED;
        return result;
    }
    QString unavailable;
    const CurlLibrary *library = CurlLibrary::get(&unavailable);
    if (!library) {
        // transfer_failure keeps its default here, so the caller sees NETWORK.
        result.error = unavailable;
        return result;
    }
    const CurlLibrary &curl = *library;
    ensure_handles(curl);
    if (!m_easy || !m_multi) {
        result.error = QStringLiteral("could not create an HTTP handle");
        return result;
    }
    CURL *easy = easy_of(m_easy);
    CURLM *multi = multi_of(m_multi);
    // Clears the last request's options, including pointers to its local variables, but leaves
    // open connections available for reuse.
    curl.easy_reset(easy);

    const QByteArray full_url = build_url(url, query).toUtf8();
    // curl holds the addresses of transfer and error_buffer, so both must live until the handle
    // leaves the multi handle.
    Transfer transfer;
    char error_buffer[CURL_ERROR_SIZE] = {};

    // Headers: the defaults, then the request's own; a request header
    // replaces a default of the same name.
    curl_slist *headers = nullptr;
    QList<QByteArray> lines;
    for (const auto &[name, value] : m_default_headers)
        lines.append(name + ": " + value);
    for (const auto &[name, value] : options.headers) {
        const QByteArray lower = name.toLower();
        // Also drops an earlier line from options.headers, so the last of several with one name
        // wins.
        lines.removeIf([&](const QByteArray &line) { return header_name(line) == lower; });
        lines.append(name + ": " + value);
    }
    for (const QByteArray &line : std::as_const(lines))
        headers = curl.slist_append(headers, line.constData());

    const double timeout_s = options.timeout_s.value_or(m_timeout_s);
    // curl reads 0 as no time limit, so a tiny value is raised: 0.0004 s truncates to 0 and
    // becomes 1 ms, while 12.0 s gives 12000.
    const long timeout_ms = std::max(1L, static_cast<long>(timeout_s * 1000.0));

    curl.easy_setopt(easy, CURLOPT_URL, full_url.constData());
    curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for time-outs, which would be unsuitable in worker threads.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_body);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // An answer that announces a larger body fails before any of it is read.
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BODY_BYTES));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);

    CURLcode code = CURLE_OK;
    bool was_aborted = false;
    curl.multi_add_handle(multi, easy);
    int running = 1;
    while (running) {
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        // Looked at only while the transfer is still running: one that has just finished keeps its
        // result despite a late abort.
        if (aborted()) {
            was_aborted = true;
            break;
        }
        // Short waits keep an abort from another thread prompt.
        curl.multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    int pending = 0;
    // The transfer's own result is available only from this queue, and must be read before the
    // handle is removed, which discards its message.
    while (CURLMsg *msg = curl.multi_info_read(multi, &pending)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
            code = msg->data.result;
    }
    // Ends an aborted transfer and frees the handle to be added again by the next get. The header
    // list may be released only after this.
    curl.multi_remove_handle(multi, easy);
    curl.slist_free_all(headers);
    // The easy handle lives on, so it must not keep pointers to the freed list or to the buffer on
    // this stack.
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    if (was_aborted) {
        result.error = QStringLiteral("aborted");
        result.transfer_failure = FailureKind::CANCELLED;
        return result;
    }
    // Comes before the general check because a body refused by write_body carries a write error,
    // which would otherwise be reported as NETWORK.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = QStringLiteral("answer larger than %1 bytes").arg(MAX_BODY_BYTES);
        result.transfer_failure = FailureKind::TOO_LARGE;
        return result;
    }
    if (code != CURLE_OK) {
        // curl may leave the buffer empty; the generic text then keeps error non-empty, which
        // transferred() relies on.
        result.error = QString::fromUtf8(error_buffer[0] ? error_buffer : curl.easy_strerror(code));
        result.transfer_failure = failure_of_code(code);
        return result;
    }
    long status = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A 404 or 503 also gets here with its body and an empty error; ok() tells them apart.
    result.status = status;
    result.body = std::move(transfer.body);
    return result;
}
