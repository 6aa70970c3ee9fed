#pragma once

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <optional>

// Reading the chip bars the way a user sees them.
namespace chip_helpers {

using OptName = std::optional<QString>;

// "<label>*" for the active chip, in order.
inline QString chips(const QWidget &bar, const QString &chip_name)
{
    QStringList out;
    for (const QPushButton *chip : bar.findChildren<QPushButton *>(chip_name))
        out << chip->text() + (chip->property("active").toBool() ? QStringLiteral("*") : QString());
    return out.join(QLatin1Char(','));
}

inline QPushButton *chip(const QWidget &bar, const QString &chip_name, const QString &label)
{
    for (QPushButton *c : bar.findChildren<QPushButton *>(chip_name)) {
        if (c->text() == label)
            return c;
    }
    return nullptr;
}

} // namespace chip_helpers
