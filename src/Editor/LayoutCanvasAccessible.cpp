/*
 * Presents the canvas to assistive tools as a group with one pressable button per zone. The group
 * looks up the current layout on each call, creates a tile interface the first time a zone is
 * asked for, and registers it with Qt under an id kept by zone. A tile stores only the canvas
 * pointer and the zone id and finds its zone anew for each query, so it reports itself invalid
 * once the zone is gone. A press goes back to the canvas through tapZone. installFactory must run
 * before Qt is first asked for a canvas's interface, because Qt keeps the one it finds first.
 */
#include "Editor/LayoutCanvasAccessible.h"

#include "Editor/EditorGeometry.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutEditorState.h"
#include "Persistence/LayoutStore.h"

#include <QAccessibleActionInterface>

namespace {

// One zone tile: a button named "Zone 2, Browser" whose value is its place on the display.
class ZoneTileAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ZoneTileAccessible(LayoutCanvas *canvas, const QUuid &zoneID)
        : m_canvas(canvas)
        , m_zoneID(zoneID)
    { }

    // Needs a living canvas and the zone in the layout shown now, so selecting another layout also
    // invalidates the tile.
    bool isValid() const override { return m_canvas && position() >= 0; }
    // A tile has no QObject of its own; Qt finds it by its registered id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        const Zone *z = zone();
        if (!z)
            return {};
        switch (t) {
        case QAccessible::Name:
            return EditorGeometry::zoneCanvasLabel(*z, position());
        case QAccessible::Value:
            return EditorGeometry::zoneCanvasValue(z->rect);
        case QAccessible::Description:
            // The AT-SPI bridge passes no value for buttons, so the description leads with it.
            return EditorGeometry::zoneCanvasValue(z->rect) + QStringLiteral(". ")
                + EditorGeometry::zoneAccessibleHint();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const Zone *z = zone();
        if (!z)
            return {};
        // Rounds outwards so the rectangle covers the whole tile: x 10.4 with width 20.2 ends at
        // 30.6 and becomes 10 to 31, width 21. Only the corner is then mapped to the screen; the
        // size carries over.
        const QRect local = m_canvas->zoneFrame(*z).toAlignedRect();
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        // Returning here also covers a destroyed canvas, which the selection test below would
        // otherwise dereference.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selected = m_canvas->state().selectedZoneID() == m_zoneID;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, so its address differs from
        // `this`, and a void pointer cannot be adjusted later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // A tool may press a tile it has held since before the zone went away; that press does
        // nothing.
        if (name == pressAction() && isValid())
            m_canvas->tapZone(m_zoneID);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The result points into the layout's own zone list, so use it at once and do not keep it
    // across a change to the layout.
    const Zone *zone() const
    {
        if (!m_canvas)
            return nullptr;
        const Layout *layout = m_canvas->layout();
        if (!layout)
            return nullptr;
        for (const Zone &z : layout->zones) {
            if (z.id == m_zoneID)
                return &z;
        }
        return nullptr;
    }
    // Zero-based place in the layout, or -1 when the zone is not in it; isValid() relies on that
    // -1.
    int position() const
    {
        const Layout *layout = m_canvas ? m_canvas->layout() : nullptr;
        if (!layout)
            return -1;
        for (qsizetype i = 0; i < layout->zones.size(); ++i) {
            if (layout->zones[i].id == m_zoneID)
                return int(i);
        }
        return -1;
    }

    // Becomes null when the canvas is destroyed, which is what the null tests in this class look
    // for.
    QPointer<LayoutCanvas> m_canvas;
    QUuid m_zoneID;
};

// Qt offers class names here as plain strings, so the literal must match the class's meta-object
// name; after a rename the canvas would quietly get Qt's plain widget interface. Returning null
// lets Qt try its other factories.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("LayoutCanvas") && object && object->isWidgetType())
        return new LayoutCanvasAccessible(static_cast<LayoutCanvas *>(object));
    return nullptr;
}

} // namespace

LayoutCanvasAccessible::LayoutCanvasAccessible(LayoutCanvas *canvas)
    : QAccessibleWidget(canvas, QAccessible::Grouping)
{ }

LayoutCanvasAccessible::~LayoutCanvasAccessible()
{
    // Registered interfaces belong to Qt's registry, so the tiles are deleted through their ids
    // and not with delete.
    for (QAccessible::Id id : std::as_const(m_zoneIds))
        QAccessible::deleteAccessibleInterface(id);
}

void LayoutCanvasAccessible::installFactory()
{
    // The static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

LayoutCanvas *LayoutCanvasAccessible::canvas() const
{
    return static_cast<LayoutCanvas *>(widget());
}

int LayoutCanvasAccessible::childCount() const
{
    const Layout *layout = canvas()->layout();
    return layout ? int(layout->zones.size()) : 0;
}

// The cache goes by zone id and not by index, so a reordered zone keeps its interface. If Qt no
// longer knows the stored id, a new tile is made and its id replaces the old one.
QAccessibleInterface *LayoutCanvasAccessible::child(int index) const
{
    const Layout *layout = canvas()->layout();
    if (!layout || index < 0 || index >= layout->zones.size())
        return nullptr;
    const QUuid zoneID = layout->zones[index].id;
    auto found = m_zoneIds.constFind(zoneID);
    if (found != m_zoneIds.constEnd()) {
        if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*found))
            return existing;
    }
    auto *created = new ZoneTileAccessible(canvas(), zoneID);
    m_zoneIds.insert(zoneID, QAccessible::registerAccessibleInterface(created));
    return created;
}

int LayoutCanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < childCount(); ++i) {
        // Comparing pointers works because child() returns the same interface for a zone as long
        // as it stays registered. The search may create tiles on its way.
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface *LayoutCanvasAccessible::childAt(int x, int y) const
{
    const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
    const LayoutCanvas::Hit hit = canvas()->hitTest(local);
    // A hit on a corner handle passes this test too and resolves to the zone that owns the handle.
    if (hit.kind == LayoutCanvas::Hit::none)
        return nullptr;
    const Layout *layout = canvas()->layout();
    for (qsizetype i = 0; layout && i < layout->zones.size(); ++i) {
        if (layout->zones[i].id == hit.zoneID)
            return child(int(i));
    }
    return nullptr;
}
