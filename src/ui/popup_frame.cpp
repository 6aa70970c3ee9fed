#include "ui/popup_frame.h"

#include "ui/popup_geometry.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

using popup_geometry::SHADOW;

namespace {

constexpr int CORNER_RADIUS = 12;

// A rounded rectangle near one of its corners is drawn as one of this size
// on a side that shares the corner's two edges: well past the corner's
// square, so that no other corner or edge of it reaches in there.
constexpr double NEAR_CORNER_SPAN = 4.0 * (SHADOW + CORNER_RADIUS);

// The rectangle of a rounded shape to draw: the whole of it, or for what
// lies at one corner, the part near that corner. In the corner's square the
// two have the same edges and the same arc, so the same pixels, and the
// raster engine fills a small shape instead of one the size of the window.
QRectF near_corner(const QRectF &rect, std::optional<Qt::Corner> corner)
{
    if (!corner)
        return rect;
    const double w = std::min(rect.width(), NEAR_CORNER_SPAN);
    const double h = std::min(rect.height(), NEAR_CORNER_SPAN);
    switch (*corner) {
    case Qt::TopLeftCorner:
        return QRectF(rect.left(), rect.top(), w, h);
    case Qt::TopRightCorner:
        return QRectF(rect.right() - w, rect.top(), w, h);
    case Qt::BottomLeftCorner:
        return QRectF(rect.left(), rect.bottom() - h, w, h);
    case Qt::BottomRightCorner:
        return QRectF(rect.right() - w, rect.bottom() - h, w, h);
    }
    return rect;
}

// The shadow's layers, from the outermost (d = 8) to the innermost (d = 1):
// the window inset by 8 - d, with corners of 12 + 0.4 d, in black of alpha
// floor(22 t^2.2) with t = 1 - (d - 1) / 8.
struct ShadowLayer {
    double inset;
    double radius;
    int alpha;
};

std::array<ShadowLayer, SHADOW> shadow_layers()
{
    std::array<ShadowLayer, SHADOW> layers{};
    for (int d = SHADOW; d >= 1; --d) {
        const double t = 1.0 - (d - 1) / 8.0;
        layers.at(static_cast<std::size_t>(SHADOW - d)) = {static_cast<double>(SHADOW - d), 12.0 + 0.4 * d,
                                                           static_cast<int>(std::floor(22.0 * std::pow(t, 2.2)))};
    }
    return layers;
}

void draw_layer(QPainter &painter, const QRectF &outer, const ShadowLayer &layer, std::optional<Qt::Corner> corner)
{
    painter.setBrush(QColor(0, 0, 0, layer.alpha));
    const QRectF rect = outer.adjusted(layer.inset, layer.inset, -layer.inset, -layer.inset);
    painter.drawRoundedRect(near_corner(rect, corner), layer.radius, layer.radius);
}

const std::array<Qt::Corner, 4> CORNERS = {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner,
                                           Qt::BottomRightCorner};

bool on_docked_edge(Qt::Corner corner, const std::optional<QString> &edge)
{
    if (!edge)
        return false;
    if (*edge == QLatin1String("top"))
        return corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    if (*edge == QLatin1String("side"))
        return corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    return false;
}

// One corner square of the content. Painted after every child under it:
// what lies outside the content's rounded shape is taken away, in step with
// the arc's antialiasing, and the shadow goes under it, so the pixel shows
// what the children painted over the shadow as much as the shape covers it.
class FrameCorner final : public QWidget
{
public:
    FrameCorner(QWidget &window, Qt::Corner corner, const std::function<std::optional<QString>()> &docked_edge)
        : QWidget(&window)
        , m_window(window)
        , m_corner(corner)
        , m_docked_edge(docked_edge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (on_docked_edge(m_corner, m_docked_edge()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // In the window's coordinates.
        painter.translate(-pos());
        const QRectF outer = m_window.rect();
        const QRectF content = outer.adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);

        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(geometry()));
        outside.addRoundedRect(near_corner(content, m_corner), CORNER_RADIUS, CORNER_RADIUS);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(outside, Qt::black);

        // Under what is left, the innermost layer first, so the layers lie
        // as the frame paints them in the margin.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        const auto layers = shadow_layers();
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
            draw_layer(painter, outer, *layer, m_corner);
    }

private:
    QWidget &m_window;
    Qt::Corner m_corner;
    const std::function<std::optional<QString>()> &m_docked_edge;
};

} // namespace

void paint_popup_frame(QWidget &window, const QRegion &dirty, const QColor &background)
{
    // Inside the content every pixel is the plain background (FrameCorners
    // rounds the corners over it): that part of the dirty region is filled.
    // Only a repaint that reaches the margin paints the shadow's shapes.
    const QRect content = window.rect().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    const QRegion plain = dirty & content;
    const QRegion margin = dirty - plain;
    QPainter painter(&window);
    for (const QRect &r : plain)
        painter.fillRect(r, background);
    if (margin.isEmpty())
        return;
    painter.setClipRegion(margin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const ShadowLayer &layer : shadow_layers())
        draw_layer(painter, window.rect(), layer, std::nullopt);
}

FrameCorners::FrameCorners(QWidget &window, std::function<std::optional<QString>()> docked_edge)
    : QObject(&window)
    , m_window(window)
    , m_docked_edge(std::move(docked_edge))
{
    for (std::size_t i = 0; i < CORNERS.size(); ++i)
        m_corners.at(i) = new FrameCorner(window, CORNERS.at(i), m_docked_edge);
    _place();
    _raise();
    window.installEventFilter(this);
}

bool FrameCorners::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::Resize) {
            _place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A child made later would paint over the corners.
            const auto *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && std::find(m_corners.begin(), m_corners.end(), child) == m_corners.end())
                _raise();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrameCorners::_place()
{
    const QRect content = m_window.rect().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    const QSize square(CORNER_RADIUS, CORNER_RADIUS);
    const int right = content.right() - CORNER_RADIUS + 1;
    const int bottom = content.bottom() - CORNER_RADIUS + 1;
    m_corners.at(0)->setGeometry(QRect(content.topLeft(), square));
    m_corners.at(1)->setGeometry(QRect(QPoint(right, content.top()), square));
    m_corners.at(2)->setGeometry(QRect(QPoint(content.left(), bottom), square));
    m_corners.at(3)->setGeometry(QRect(QPoint(right, bottom), square));
}

void FrameCorners::_raise()
{
    for (QWidget *corner : m_corners)
        corner->raise();
}
