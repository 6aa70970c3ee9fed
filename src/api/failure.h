#pragma once

#include <QString>

#include <stdexcept>

// Why a request to an outside service gave no usable answer. Each kind has
// one short Portuguese text for the user (failure_text); what went wrong in
// technical terms goes to standard error instead (warn_failure).
enum class FailureKind {
    NO_CONNECTION,      // refused, unreachable, name not found, connection lost
    NO_ANSWER,          // time-out, or the server closed without answering
    HTTP_STATUS,        // an answer with a status outside 2xx
    INVALID_ANSWER,     // a body that cannot be read (not JSON, wrong shape, not decodable)
    INCOMPLETE_ANSWER,  // the body ended before its announced end
    TOO_LARGE,          // the body exceeds the size limit
    CERTIFICATE,        // the server's certificate failed verification
    SECURE_CHANNEL,     // the TLS handshake failed for another reason
    CANCELLED,          // the transfer was aborted (quitting)
    NETWORK,            // any other failure of the transfer
    UNEXPECTED,         // a failure of the fetch outside the network and the answers
};

// The text shown to the user for a failure; status is the HTTP status of
// HTTP_STATUS ("o servidor respondeu 503").
QString failure_text(FailureKind kind, long status = 0);

// The error line shows this many characters of a failure text; the texts
// below are built to fit it whole where they can.
inline constexpr int ERROR_LINE_CHARS = 60;

// "placar indisponível (<reason>)": the scoreboard could not be had.
QString scoreboard_unavailable_text(const QString &reason);
// Both tours failed, each with its reason: "ATP: <a>; WTA: <b>" inside the
// text above, or "ATP e WTA: <a>" when the two are the same and the first
// form would not fit the error line.
QString scoreboard_unavailable_text(const QString &atp_reason, const QString &wta_reason);

// A failure of a fetch that is meant for the user: what() is its text
// (UTF-8, Portuguese), detail() the technical account for standard error.
// The fetch worker shows the text of these only; any other exception counts
// as UNEXPECTED.
class FetchError : public std::runtime_error
{
public:
    explicit FetchError(const QString &text, const QString &detail = {});

    QString text() const;
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// Writes one line to standard error (through Qt's message handler): where
// it happened (for example "placar ATP") and the detail.
void warn_failure(const QString &where, const QString &detail);

// The address of a request as it is reported: scheme, host, port and path,
// without the user part, the query and the fragment.
QString url_for_report(const QString &url);
