/*
 * Builds the strip in one call and returns pointers to the parts a caller works with. The widgets
 * belong to the given parent, and the close button does nothing until the caller connects it.
 */
#include "ui/panel_header.h"

#include "ui/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PanelHeader make_panel_header(const QString &title, QWidget *parent)
{
    PanelHeader out;
    out.header = new QWidget(parent);
    out.header->setObjectName(QStringLiteral("WatchlistHeader"));
    out.layout = new QHBoxLayout(out.header);
    out.layout->setContentsMargins(14, 10, 8, 10);
    out.layout->setSpacing(6);
    auto *label = new QLabel(title, out.header);
    label->setObjectName(QStringLiteral("WatchlistTitle"));
    out.layout->addWidget(label);
    // Takes the spare width, so widgets inserted before the close button gather at the right.
    out.layout->addStretch();
    out.close_button = new QPushButton(out.header);
    out.close_button->setObjectName(QStringLiteral("HeaderBtn"));
    out.close_button->setIcon(icon(QStringLiteral("close"), QStringLiteral("#8892A4"), 13));
    out.close_button->setIconSize(icon_size(13));
    out.close_button->setCursor(Qt::PointingHandCursor);
    out.layout->addWidget(out.close_button);
    return out;
}
