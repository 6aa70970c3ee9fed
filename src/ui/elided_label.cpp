/*
 * Draws a label's text cut to the width it gets, and sets the whole text as tooltip while it is
 * cut. Painting and the cut test both measure against text_area(), so they agree on when the text
 * fits. A separate function cuts by character count.
 */
#include "ui/elided_label.h"

#include "ui/styles.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

const QString ELLIPSIS = QStringLiteral("…");

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Plain text keeps the measured width of text() equal to what is drawn; markup would be
    // measured as characters.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int narrowest = fontMetrics().horizontalAdvance(ELLIPSIS) + m.left() + m.right() + 2 * margin();
    // A text narrower than the ellipsis keeps its own smaller width.
    hint.setWidth(std::min(hint.width(), narrowest));
    return hint;
}

QRect ElidedLabel::text_area() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

bool ElidedLabel::is_elided() const
{
    return fontMetrics().horizontalAdvance(text()) > text_area().width();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = text_area();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    update_tooltip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        update_tooltip();
}

void ElidedLabel::update_tooltip()
{
    // An empty string removes the tooltip once the text fits again.
    setToolTip(is_elided() ? plain_tooltip(text()) : QString());
}

QString elide_to_chars(const QString &text, int max_chars)
{
    if (text.size() <= max_chars)
        return text;
    // One character is left for the ellipsis. With max_chars 10, "Roland Garros" keeps "Roland
    // Ga"; its blank at 6 is not below 9 / 2 = 4, so the result is "Roland…".
    const int keep = std::max(0, max_chars - 1);
    QString start = text.left(keep);
    // A blank right after the kept part ends a word there already.
    if (text.at(keep) != QLatin1Char(' ')) {
        const qsizetype blank = start.lastIndexOf(QLatin1Char(' '));
        if (blank >= keep / 2)
            start.truncate(blank);
    }
    return start.trimmed() + ELLIPSIS;
}
