#pragma once

#include "Platform/FloatingPanels.h"
#include "Platform/PointerArea.h"

// A pointer area for tests: keeps what it is told, and presses, drags and releases on it are
// scripted.
class SimPointerArea final : public PointerArea
{
    Q_OBJECT

public:
    SimPointerArea(FloatingPanels::Level level, const QString &kind);
    ~SimPointerArea() override;

    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect &frame) override { m_geometry = frame; }
    void setCursor(Qt::CursorShape cursor) override { m_cursor = cursor; }
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }

    FloatingPanels::Level level() const { return m_level; }
    QString kind() const { return m_kind; }
    Qt::CursorShape cursor() const { return m_cursor; }

    // The pointer acting on the area, as the desktop would report it (only while it is shown).
    void press(Qt::MouseButton button = Qt::LeftButton);
    void move();
    void release(Qt::MouseButton button = Qt::LeftButton);

private:
    FloatingPanels::Level m_level;
    QString m_kind;
    QRect m_geometry;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    bool m_visible = false;
    bool m_held = false;
};
