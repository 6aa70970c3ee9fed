#include "ui/desktop_notifications.h"

// The desktop's notification service of the freedesktop.org notification
// specification, org.freedesktop.Notifications on the session bus. Every call
// is asynchronous with a short time-out, so the GUI thread never waits for a
// bus or a service that does not answer.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
// Notices that wait for the service's first answer; more go to the fallback.
constexpr int MAX_WAITING = 20;

// The hint "image-data": width, height, row stride, alpha, bits per sample,
// channels and the RGBA bytes, row after row.
QVariant image_data(const QImage &icon)
{
    const QImage rgba = icon.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(rgba.constBits()), static_cast<int>(rgba.sizeInBytes()));
    argument.endStructure();
    return QVariant::fromValue(argument);
}

class DbusNotifications final : public QObject, public DesktopNotifications
{
public:
    DbusNotifications(QString bus_address, int answer_ms)
        : m_address(std::move(bus_address))
        , m_answer_ms(answer_ms)
    {
    }

    ~DbusNotifications() override
    {
        if (!m_address.isEmpty() && m_bus)
            QDBusConnection::disconnectFromBus(m_bus->name());
    }

    void show(const DesktopNotice &notice, std::function<void()> unavailable) override
    {
        if (!connected()) {
            unavailable();
            return;
        }
        if (m_body_markup) {
            send(notice, std::move(unavailable));
            return;
        }
        if (m_waiting.size() >= MAX_WAITING) {
            unavailable();
            return;
        }
        m_waiting.append({notice, std::move(unavailable)});
        if (!m_asking)
            ask_capabilities();
    }

private:
    struct Waiting {
        DesktopNotice notice;
        std::function<void()> unavailable;
    };

    // Connects on the first notice, not at start-up. A bus that is not there
    // fails at once; the connection is not tried again.
    bool connected()
    {
        if (!m_bus) {
            m_bus = m_address.isEmpty()
                ? QDBusConnection::sessionBus()
                : QDBusConnection::connectToBus(m_address, QStringLiteral("corvane-notifications-%1")
                                                               .arg(reinterpret_cast<quintptr>(this), 0, 16));
        }
        return m_bus->isConnected();
    }

    // Whether the service reads the body as markup, which changes how our
    // plain text must be written.
    void ask_capabilities()
    {
        m_asking = true;
        const QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("GetCapabilities"));
        auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, m_answer_ms), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            m_asking = false;
            const QDBusPendingReply<QStringList> reply = *finished;
            QList<Waiting> waiting = std::exchange(m_waiting, {});
            if (reply.isError()) {
                for (Waiting &item : waiting)
                    item.unavailable();
                return;
            }
            m_body_markup = reply.value().contains(QStringLiteral("body-markup"));
            for (Waiting &item : waiting)
                send(item.notice, std::move(item.unavailable));
        });
    }

    void send(const DesktopNotice &notice, std::function<void()> unavailable)
    {
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), notice.desktop_id);
        if (!notice.icon.isNull())
            hints.insert(QStringLiteral("image-data"), image_data(notice.icon));
        const QString body = *m_body_markup ? notice.message.toHtmlEscaped() : notice.message;

        QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
        call << notice.app_name << 0u << notice.desktop_id << notice.title << body << QStringList() << hints
             << notice.timeout_ms;
        auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, m_answer_ms), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, unavailable = std::move(unavailable)](QDBusPendingCallWatcher *finished) {
                    finished->deleteLater();
                    if (!finished->isError())
                        return;
                    // The service went away or changed: ask again next time.
                    m_body_markup.reset();
                    unavailable();
                });
    }

    QString m_address;
    int m_answer_ms = 0;
    std::optional<QDBusConnection> m_bus;
    // Unknown until the service has told its capabilities.
    std::optional<bool> m_body_markup;
    bool m_asking = false;
    QList<Waiting> m_waiting;
};

} // namespace

std::unique_ptr<DesktopNotifications> make_desktop_notifications(const QString &bus_address, int answer_ms)
{
    return std::make_unique<DbusNotifications>(bus_address, answer_ms);
}
