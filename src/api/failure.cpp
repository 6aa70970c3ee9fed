/*
 * Builds the Portuguese texts the user sees for failed fetches and the technical lines written
 * beside them. A failure kind becomes a short reason, the reason is wrapped into the scoreboard
 * sentence, and FetchError carries the finished text as UTF-8 until text() turns it back into a
 * QString. The technical detail travels separately and does not enter what().
 */
#include "api/failure.h"

#include <QDebug>
#include <QUrl>

QString failure_text(FailureKind kind, long status)
{
    switch (kind) {
    case FailureKind::NO_CONNECTION:
        return QStringLiteral("sem conexão");
    case FailureKind::NO_ANSWER:
        return QStringLiteral("sem resposta do servidor");
    case FailureKind::HTTP_STATUS:
        return QStringLiteral("o servidor respondeu %1").arg(status);
    case FailureKind::INVALID_ANSWER:
        return QStringLiteral("resposta inválida");
    case FailureKind::INCOMPLETE_ANSWER:
        return QStringLiteral("resposta incompleta");
    case FailureKind::TOO_LARGE:
        return QStringLiteral("resposta grande demais");
    case FailureKind::CERTIFICATE:
        return QStringLiteral("certificado inválido");
    case FailureKind::SECURE_CHANNEL:
        return QStringLiteral("falha na conexão segura");
    case FailureKind::CANCELLED:
        return QStringLiteral("busca cancelada");
    case FailureKind::NETWORK:
        return QStringLiteral("falha de rede");
    // With no default label, a compiler can warn about a kind added without a text; a value
    // outside the enum still reaches the last return.
    case FailureKind::UNEXPECTED:
        break;
    }
    return QStringLiteral("falha inesperada");
}

QString scoreboard_unavailable_text(const QString &reason)
{
    return QStringLiteral("placar indisponível (%1)").arg(reason);
}

QString scoreboard_unavailable_text(const QString &atp_reason, const QString &wta_reason)
{
    const QString each = scoreboard_unavailable_text(QStringLiteral("ATP: %1; WTA: %2").arg(atp_reason, wta_reason));
    // "sem conexão" twice gives 56 characters and keeps the long form. "sem resposta do servidor"
    // twice gives 82, over the 60 allowed, so the reason is named once, in 57.
    if (atp_reason != wta_reason || each.size() <= ERROR_LINE_CHARS)
        return each;
    return scoreboard_unavailable_text(QStringLiteral("ATP e WTA: %1").arg(atp_reason));
}

FetchError::FetchError(const QString &text, const QString &detail)
    : std::runtime_error(text.toStdString())
    , m_detail(detail)
{
}

QString FetchError::text() const
{
    return QString::fromUtf8(what());
}

void warn_failure(const QString &where, const QString &detail)
{
    qWarning().noquote() << QStringLiteral("corvane: %1: %2").arg(where, detail);
}

QString url_for_report(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}
