#pragma once

#include <QPointF>
#include <QRectF>

// One of a zone's four resize handles. The raw values are stable: 0 top-leading, 1 top-trailing,
// 2 bottom-leading, 3 bottom-trailing.
class Corner
{
public:
    enum Value : int { topLeading = 0, topTrailing = 1, bottomLeading = 2, bottomTrailing = 3 };
    static constexpr Value all[] = {topLeading, topTrailing, bottomLeading, bottomTrailing};

    constexpr Corner(Value value = topLeading)
        : m_value(value)
    { }
    constexpr operator Value() const { return m_value; }

    constexpr bool movesLeadingEdge() const { return m_value == topLeading || m_value == bottomLeading; }
    constexpr bool movesTopEdge() const { return m_value == topLeading || m_value == topTrailing; }
    // The corner's point of a rectangle.
    QPointF of(const QRectF &rect) const;

    // `rect` with this corner's two edges moved by (dx, dy) display fractions; the opposite
    // edges stay put, the zone stays on the display and no smaller than `minSize` either way.
    QRectF apply(const QRectF &rect, double dx, double dy, double minSize) const;

private:
    Value m_value;
};
