#pragma once

#include "api/models.h"

#include <QByteArray>
#include <QString>
#include <QThread>

class FlagCache;

// ---------------------------------------------------------------------------
// Flag downloads: one thread per country code.
class FlagWorker final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlagWorker)

public:
    FlagWorker(const QString &code, FlagCache &flag_cache, QObject *parent = nullptr);

signals:
    // Only after a successful download (status 200) stored in the cache.
    void loaded(const QString &code, const QByteArray &data);

protected:
    void run() override;

private:
    QString m_code;
    FlagCache &m_flag_cache;
};
