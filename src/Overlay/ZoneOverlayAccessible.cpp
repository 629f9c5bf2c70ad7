/*
 * Gives screen readers a group for the overlay and a static text for each zone tile. Qt calls
 * factory() for an object, gets a ZoneOverlayAccessible for the overlay view, and asks that for
 * its children. The tiles hold a zone id and read everything else from the view's current content
 * when asked, so a redraw needs no update here.
 */
#include "Overlay/ZoneOverlayAccessible.h"

#include "Overlay/ZoneOverlayView.h"

#include <QPointer>

namespace {

// One tile: text read out, never acted on (the overlay takes no input).
class ZoneTileAccessible : public QAccessibleInterface
{
public:
    // Keeps the zone's id rather than its index, so the tile follows its zone when the order
    // changes.
    ZoneTileAccessible(ZoneOverlayView *view, const QUuid &zoneID)
        : m_view(view)
        , m_zoneID(zoneID)
    { }

    bool isValid() const override { return m_view && position() >= 0; }
    // A tile has no QObject of its own, which is why its interface is registered by hand in
    // child().
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QString text(QAccessible::Text t) const override
    {
        const int index = position();
        if (index < 0)
            return {};
        // An index of 0 or more also means that the view still exists, since position() answers -1
        // without it.
        const ZoneOverlayContent &c = m_view->content();
        const Zone &zone = c.zones[index];
        switch (t) {
        case QAccessible::Name:
            return ZoneOverlayView::zoneAccessibilityLabel(zone, index);
        case QAccessible::Value:
        case QAccessible::Description:
            return ZoneOverlayView::zoneAccessibilityValue(
                c.hoveredZoneID == zone.id, c.selectedZoneIDs.contains(zone.id));
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const int index = position();
        if (index < 0)
            return {};
        // toAlignedRect() rounds outwards: a tile from 10.4 to 30.6 is reported as 10 to 31, 21 px
        // wide.
        const QRect local = m_view->tileLook(index).rect.toAlignedRect();
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A client may still hold this interface after the view or the zone has gone, and learns
        // of it here.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_view->content().selectedZoneIDs.contains(m_zoneID);
        return s;
    }

private:
    // The tile's current index in the content, or -1 when the view is gone or no longer has the
    // zone. The methods above rely on it instead of a stored index.
    int position() const
    {
        if (!m_view)
            return -1;
        const QList<Zone> &zones = m_view->content().zones;
        for (qsizetype i = 0; i < zones.size(); ++i) {
            if (zones[i].id == m_zoneID)
                return int(i);
        }
        return -1;
    }

    QPointer<ZoneOverlayView> m_view;
    QUuid m_zoneID;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // The class name and widget check come before the static_cast, which checks nothing itself.
    // Null tells Qt that this factory does not serve the object.
    if (className == QLatin1String("ZoneOverlayView") && object && object->isWidgetType())
        return new ZoneOverlayAccessible(static_cast<ZoneOverlayView *>(object));
    return nullptr;
}

} // namespace

ZoneOverlayAccessible::ZoneOverlayAccessible(ZoneOverlayView *view)
    : QAccessibleWidget(view, QAccessible::Grouping)
{ }

ZoneOverlayAccessible::~ZoneOverlayAccessible()
{
    // The tiles were registered with Qt's cache under these ids; deleting by id takes them out of
    // the cache and frees them.
    for (QAccessible::Id id : std::as_const(m_zoneIds))
        QAccessible::deleteAccessibleInterface(id);
}

void ZoneOverlayAccessible::installFactory()
{
    // The static initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

ZoneOverlayView *ZoneOverlayAccessible::view() const
{
    return static_cast<ZoneOverlayView *>(widget());
}

int ZoneOverlayAccessible::childCount() const
{
    return int(view()->content().zones.size());
}

// Creates a tile's interface on first request and hands out the same one for that zone id
// afterwards. An index outside the current zones gives null.
QAccessibleInterface *ZoneOverlayAccessible::child(int index) const
{
    const QList<Zone> &zones = view()->content().zones;
    if (index < 0 || index >= zones.size())
        return nullptr;
    const QUuid zoneID = zones[index].id;
    auto found = m_zoneIds.constFind(zoneID);
    if (found != m_zoneIds.constEnd()) {
        // Qt may have dropped the interface behind a remembered id; a new one then replaces it
        // under the same zone.
        if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*found))
            return existing;
    }
    auto *created = new ZoneTileAccessible(view(), zoneID);
    m_zoneIds.insert(zoneID, QAccessible::registerAccessibleInterface(created));
    return created;
}

int ZoneOverlayAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < childCount(); ++i) {
        // Comparing pointers works because child() reuses one interface per zone. The search
        // creates interfaces for the tiles it passes.
        if (this->child(i) == child)
            return i;
    }
    return -1;
}
