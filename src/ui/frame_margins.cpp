/*
 * Holds a frame's contents margins at chosen values through an event filter that is a child of the
 * frame and is deleted with it. A second call finds that filter by its object name and reuses it.
 */
#include "ui/frame_margins.h"

#include <QEvent>
#include <QFrame>

namespace {

const QString KEEPER_NAME = QStringLiteral("ContentsMarginsKeeper");

// Watches its frame and puts its margins back whenever they change to
// anything else.
class MarginsKeeper final : public QObject
{
public:
    MarginsKeeper(QFrame *frame, const QMargins &margins)
        : QObject(frame)
        , m_margins(margins)
    {
        setObjectName(KEEPER_NAME);
        frame->installEventFilter(this);
    }

    void set_margins(const QMargins &margins) { m_margins = margins; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContentsRectChange) {
            auto *frame = static_cast<QFrame *>(watched);
            // Setting the margins sends this event again; the comparison ends the recursion.
            if (frame->contentsMargins() != m_margins)
                frame->setContentsMargins(m_margins);
        }
        return false;
    }

private:
    QMargins m_margins;
};

} // namespace

void keep_contents_margins(QFrame *frame, const QMargins &margins)
{
    // Without the direct-children limit, a nested frame's keeper could be found instead.
    auto *keeper = static_cast<MarginsKeeper *>(frame->findChild<QObject *>(KEEPER_NAME, Qt::FindDirectChildrenOnly));
    if (keeper)
        keeper->set_margins(margins);
    else
        new MarginsKeeper(frame, margins);
    // Comes after the keeper has the new values, or its filter would put the old ones back.
    frame->setContentsMargins(margins);
}
