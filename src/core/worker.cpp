#include "core/worker.h"

#include "api/endpoints.h"
#include "api/http.h"
#include "core/cache.h"

// ---------------------------------------------------------------------------
// Flag downloads

FlagWorker::FlagWorker(const QString &code, FlagCache &flag_cache, QObject *parent)
    : QThread(parent)
    , m_code(code)
    , m_flag_cache(flag_cache)
{
}

void FlagWorker::run()
{
    if (!is_safe_flag_code(m_code))
        return;
    const QString key = m_code.toLower();
    HttpClient client({}, 8.0);
    HttpOptions options;
    options.follow_redirects = true;
    const HttpResult r = client.get(
        flags_base() + QStringLiteral("/i/teamlogos/countries/500/%1.png").arg(key), {}, options);
    if (!r.transferred() || r.status != 200)
        return;
    if (!m_flag_cache.set(m_code, r.body))
        return;
    emit loaded(m_code, r.body);
}
