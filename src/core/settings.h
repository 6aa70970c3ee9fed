#pragma once

#include "core/store_file.h"

#include <QString>

#include <nlohmann/json.hpp>

// The user's preferences, persisted in ~/.corvane/settings.json.
class SettingsStore final
{
public:
    SettingsStore();
    Q_DISABLE_COPY_MOVE(SettingsStore)

    bool notify_in_app() const;
    bool notify_system() const;
    QString theme() const;
    QString auto_hide_mode() const;
    // "notify_event_" + event_type; true for a type without a key.
    bool notify_event(const QString &event_type) const;

    // Stores the value under the key and saves the whole map.
    void set(const QString &key, const nlohmann::ordered_json &value);

    // The stored value of a key (null when absent).
    nlohmann::ordered_json value(const QString &key) const;

private:
    bool bool_or(const QString &key, bool fallback) const;
    QString text_or(const QString &key, const QString &fallback) const;
    // The stored value of the key, or nullptr.
    const nlohmann::ordered_json *find(const QString &key) const;

    // Every key in file order, and where each one stands.
    nlohmann::ordered_json m_values;
    MemberIndex m_index;
};
