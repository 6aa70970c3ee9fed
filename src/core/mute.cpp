#include "core/mute.h"

#include "core/settings.h"
#include "core/store_file.h"

#include <algorithm>
#include <utility>

namespace {

const QString KEY = QStringLiteral("muted_until");

// The next whole minute at or after the time.
QDateTime up_to_the_minute(const QDateTime &time)
{
    const QTime t = time.time();
    const int past_the_minute_ms = t.second() * 1000 + t.msec();
    return past_the_minute_ms == 0 ? time : time.addMSecs(60 * 1000 - past_the_minute_ms);
}

// The stored end, when it is a date-time with an offset.
QDateTime stored_end(const nlohmann::ordered_json &value)
{
    if (!value.is_string())
        return {};
    const QDateTime parsed = QDateTime::fromString(to_qstring(value.get<std::string>()), Qt::ISODate);
    if (!parsed.isValid() || (parsed.timeSpec() != Qt::OffsetFromUTC && parsed.timeSpec() != Qt::UTC))
        return {};
    return parsed.toLocalTime();
}

} // namespace

std::optional<MuteRequest> parse_mute_length(QStringView text)
{
    if (text == u"tomorrow")
        return MuteRequest{MuteRequest::Kind::UntilTomorrow, 0};
    // Digits only: no sign, no spaces, no unit; short enough not to overflow.
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return std::nullopt;
    const int minutes = text.toInt();
    if (minutes < 1 || minutes > MAX_MUTE_MINUTES)
        return std::nullopt;
    return MuteRequest{MuteRequest::Kind::For, minutes};
}

QString mute_end_text(const QDateTime &until, const QDateTime &now, const QString &date_format)
{
    const QDateTime local = until.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    return now.secsTo(until) < 24 * 60 * 60 ? time : local.toString(date_format) + QLatin1Char(' ') + time;
}

NotificationMute::NotificationMute(SettingsStore &settings, Clock clock, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NotificationMute::check);
    // A value from an earlier run that has passed, or does not read, stays
    // in the file until the next change: it means not muted.
    const QDateTime until = stored_end(m_settings.value(KEY));
    if (until.isValid() && until > m_clock()) {
        m_until = until;
        arm();
    }
}

void NotificationMute::apply(const MuteRequest &request)
{
    const QDateTime now = m_clock();
    switch (request.kind) {
    case MuteRequest::Kind::For:
        mute_until(up_to_the_minute(now.addSecs(qint64(std::clamp(request.minutes, 1, MAX_MUTE_MINUTES)) * 60)));
        break;
    case MuteRequest::Kind::UntilTomorrow:
        mute_until(QDateTime(now.date().addDays(1), QTime(MUTE_TOMORROW_HOUR, 0)));
        break;
    case MuteRequest::Kind::Off:
        if (is_muted())
            end();
        break;
    }
}

void NotificationMute::set_check_interval_ms(int ms)
{
    m_check_ms = std::max(0, ms);
    if (is_muted())
        arm();
}

void NotificationMute::mute_until(const QDateTime &until)
{
    m_until = until;
    // Written with the offset it has now, so that the file tells the same
    // moment wherever and whenever it is read.
    m_settings.set(KEY, to_utf8(until.toOffsetFromUtc(until.offsetFromUtc()).toString(Qt::ISODate)));
    arm();
    emit changed();
}

void NotificationMute::end()
{
    m_timer.stop();
    m_until = QDateTime();
    m_settings.set(KEY, nullptr);
    const int held = std::exchange(m_held_back, 0);
    emit changed();
    emit ended(held);
}

void NotificationMute::check()
{
    if (!is_muted())
        return;
    if (m_clock() >= m_until)
        end();
    else
        arm();
}

void NotificationMute::arm()
{
    const qint64 left = std::max<qint64>(0, m_clock().msecsTo(m_until));
    m_timer.start(int(std::min<qint64>(left, m_check_ms)));
}
