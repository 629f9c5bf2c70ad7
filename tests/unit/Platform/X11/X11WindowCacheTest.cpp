/*
 * Checks which kept values the window cache drops when X events arrive. The fixture fills a cache
 * with two clients and the root's values, then feeds it hand-made xcb events through observe(),
 * the way a connection would, and compares what is left. Client A is the one events are aimed at,
 * while client B must stay untouched. Changes are written to a caller's record between two calls
 * of noteChanges(). A window has to be watched before its values are kept, and tracked before
 * events of the windows around it count for it.
 */
#include "Platform/X11/X11WindowCache.h"
#include "Platform/X11/X11WindowProperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace {

using P = X11WindowProperties;
// The tests compare whole masks against this one, so a part missing here would be neither stored
// by fill() nor checked.
constexpr unsigned allParts = P::Identity | P::Type | P::State | P::Desktop | P::Title | P::Extents | P::Hints
    | P::Place | P::Shown;

// The window numbers only have to differ from each other, since no server ever sees them.
constexpr xcb_window_t rootWindow = 1;
// Client A sits in an inner window inside its frame; client B directly in its frame.
constexpr xcb_window_t clientA = 0x100, innerA = 0x101, frameA = 0x102;
constexpr xcb_window_t clientB = 0x200, frameB = 0x202;
// Neither a client nor a frame: its destruction matters only through the root's
// windowManagerCheck.
constexpr xcb_window_t windowManagerCheck = 0x300;

// Atoms as a server might number them; only their being distinct matters.
struct FakeAtoms
{
    // Zeroed first, so that an atom not numbered below stays 0 and cannot equal one that is, as
    // those start at 300.
    xcb_ewmh_connection_t ewmh{};
    X11Connection::Atoms atoms;
    FakeAtoms()
    {
        // Starts well above the atoms X predefines, such as XCB_ATOM_WM_NAME, which the tests use
        // next to these; an overlap would make two properties look like one.
        xcb_atom_t next = 300;
        for (xcb_atom_t *atom : {&ewmh._NET_CLIENT_LIST, &ewmh._NET_CLIENT_LIST_STACKING, &ewmh._NET_ACTIVE_WINDOW,
                 &ewmh._NET_CURRENT_DESKTOP, &ewmh._NET_SUPPORTING_WM_CHECK, &ewmh._NET_SUPPORTED,
                 &ewmh._NET_FRAME_EXTENTS, &ewmh._NET_WM_NAME, &ewmh._NET_WM_STATE,
                 &ewmh._NET_WM_WINDOW_TYPE, &ewmh._NET_WM_PID, &ewmh._NET_WM_DESKTOP, &ewmh._NET_WM_ICON,
                 &ewmh.UTF8_STRING, &atoms.WM_STATE, &atoms.WM_CLIENT_MACHINE, &atoms.GTK_APPLICATION_ID,
                 &atoms.KDE_NET_WM_DESKTOP_FILE})
            *atom = next++;
    }
};

// The order of the members matters: properties refers to the atoms in fake, and cache is built by
// empty(), which reads fake. Moving cache up would build it from atoms not yet numbered.
class X11WindowCacheTest : public ::testing::Test
{
public:
    FakeAtoms fake;
    P properties{fake.ewmh, fake.atoms};
    X11WindowCache cache = empty();

    X11WindowCache empty()
    {
        // The cache is told the root's atoms, but asks the callback which parts of a client an
        // atom affects. The callback holds the fixture's this pointer, so the cache must not
        // outlive the fixture.
        return X11WindowCache(rootWindow,
            {fake.ewmh._NET_CLIENT_LIST, fake.ewmh._NET_CLIENT_LIST_STACKING, fake.ewmh._NET_ACTIVE_WINDOW,
                fake.ewmh._NET_CURRENT_DESKTOP, fake.ewmh._NET_SUPPORTING_WM_CHECK, fake.ewmh._NET_SUPPORTED},
            [this](xcb_atom_t atom) { return properties.partsChangedBy(atom); });
    }

    void SetUp() override { fill(); }

    // Both clients watched, tracked, with every part kept; the root's values all kept.
    void fill()
    {
        // Starts from a new cache, so that nothing dropped, forgotten or untracked by an earlier
        // row of a test carries over.
        cache = empty();
        // watch() has to come before store(), because values stored for an unwatched window are
        // not kept. The values are empty; only the bits saying that they are kept matter here.
        for (xcb_window_t w : {clientA, clientB}) {
            cache.watch(WindowRef(w));
            cache.store(WindowRef(w), P::Values{}, allParts);
        }
        // The surrounding windows are listed from the inside out. From here on an event of innerA
        // or frameA counts for client A, and one of frameB for client B.
        cache.track(WindowRef(clientA), {innerA, frameA});
        cache.track(WindowRef(clientB), {frameB});
        // Set directly rather than through events; the tests treat a root value as kept as long as
        // its optional holds something, so desktop 0 is a kept value too.
        X11WindowCache::Root &r = cache.root();
        r.clientList = QList<WindowRef>{WindowRef(clientA)};
        r.stacking = QList<WindowRef>{WindowRef(clientA)};
        r.active = std::optional<WindowRef>(WindowRef(clientA));
        r.currentDesktop = std::optional<std::uint32_t>(0);
        r.windowManager = true;
        // Ties the answer above to this window: when it is destroyed, windowManager must be
        // dropped.
        r.windowManagerCheck = windowManagerCheck;
    }

    template<typename Event>
    void feed(Event event)
    {
        // The event's concrete type is lost here, so observe() has to choose it by response_type.
        // The object is only as large as its own type and lives only for this call, so no field
        // beyond that type may be read and the pointer may not be kept.
        cache.observe(reinterpret_cast<const xcb_generic_event_t *>(&event));
    }
    void propertyChanged(xcb_window_t window, xcb_atom_t atom)
    {
        // Zeroed, so fields not set here, such as the time and the state, are 0.
        xcb_property_notify_event_t e{};
        e.response_type = XCB_PROPERTY_NOTIFY;
        e.window = window;
        e.atom = atom;
        feed(e);
    }
    unsigned parts(xcb_window_t window) const
    {
        // An unknown window and a known one with nothing kept both give 0; tests that must tell
        // them apart call find() themselves.
        const X11WindowCache::Entry *entry = cache.find(WindowRef(window));
        return entry ? entry->parts : 0u;
    }
};

// A structure event of `window` as its own structure events deliver it (event == window), or as
// its parent's substructure events do.
template<typename Event>
Event structure(std::uint8_t type, xcb_window_t event, xcb_window_t window)
{
    // Fields not set here stay 0, among them coordinates and a new parent, so the cache can only
    // go by the type and the two windows.
    Event e{};
    e.response_type = type;
    e.event = event;
    e.window = window;
    return e;
}

} // namespace

// Each row changes one property on the root and then on client A. For _NET_WM_NAME the root's
// change leaves client A complete, and the client's own change leaves allParts without P::Title.
// Several properties share one part, so a change of either WM_NAME or _NET_WM_NAME drops the
// title.
TEST_F(X11WindowCacheTest, AChangeOfAPropertyDropsThePartReadFromItAndNothingElse)
{
    const xcb_ewmh_connection_t &e = fake.ewmh;
    const X11Connection::Atoms &a = fake.atoms;
    const struct
    {
        const char *name;
        xcb_atom_t atom;
        unsigned part;
    } cases[] = {
        {"_NET_FRAME_EXTENTS", e._NET_FRAME_EXTENTS, P::Extents},
        {"WM_NORMAL_HINTS", XCB_ATOM_WM_NORMAL_HINTS, P::Hints},
        {"_NET_WM_NAME", e._NET_WM_NAME, P::Title},
        {"WM_NAME", XCB_ATOM_WM_NAME, P::Title},
        {"_NET_WM_STATE", e._NET_WM_STATE, P::State},
        {"WM_STATE", a.WM_STATE, P::State},
        {"_NET_WM_WINDOW_TYPE", e._NET_WM_WINDOW_TYPE, P::Type},
        {"WM_TRANSIENT_FOR", XCB_ATOM_WM_TRANSIENT_FOR, P::Type},
        {"_NET_WM_PID", e._NET_WM_PID, P::Identity},
        {"WM_CLIENT_MACHINE", a.WM_CLIENT_MACHINE, P::Identity},
        {"WM_CLASS", XCB_ATOM_WM_CLASS, P::Identity},
        {"_GTK_APPLICATION_ID", a.GTK_APPLICATION_ID, P::Identity},
        {"_KDE_NET_WM_DESKTOP_FILE", a.KDE_NET_WM_DESKTOP_FILE, P::Identity},
        {"_NET_WM_DESKTOP", e._NET_WM_DESKTOP, P::Desktop},
        {"a property nothing is read from", e._NET_WM_ICON, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each row, as the row before has already dropped a part.
        fill();
        propertyChanged(rootWindow, c.atom);
        EXPECT_EQ(parts(clientA), allParts) << "the root's property of that name is another";
        propertyChanged(clientA, c.atom);
        // For the row with part 0 the mask is ~0, so nothing may be dropped.
        EXPECT_EQ(parts(clientA), allParts & ~c.part);
        EXPECT_EQ(parts(clientB), allParts);
    }
}

TEST_F(X11WindowCacheTest, AChangeOfARootPropertyDropsItsValueAndADesktopSwitchIsNotedWhileNoting)
{
    using Root = X11WindowCache::Root;
    // Each row pairs a root property with a check of the value read from it. The last two rows
    // check the same value, because the answer whether a window manager runs depends on both
    // properties.
    const struct
    {
        const char *name;
        xcb_atom_t atom;
        std::function<bool(const Root &)> kept;
    } cases[] = {
        {"_NET_CLIENT_LIST", fake.ewmh._NET_CLIENT_LIST, [](const Root &r) { return r.clientList.has_value(); }},
        {"_NET_CLIENT_LIST_STACKING", fake.ewmh._NET_CLIENT_LIST_STACKING,
            [](const Root &r) { return r.stacking.has_value(); }},
        {"_NET_ACTIVE_WINDOW", fake.ewmh._NET_ACTIVE_WINDOW, [](const Root &r) { return r.active.has_value(); }},
        {"_NET_CURRENT_DESKTOP", fake.ewmh._NET_CURRENT_DESKTOP,
            [](const Root &r) { return r.currentDesktop.has_value(); }},
        {"_NET_SUPPORTING_WM_CHECK", fake.ewmh._NET_SUPPORTING_WM_CHECK,
            [](const Root &r) { return r.windowManager.has_value(); }},
        {"_NET_SUPPORTED", fake.ewmh._NET_SUPPORTED, [](const Root &r) { return r.windowManager.has_value(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        // The same atom is first changed on a client, where it must touch none of the root's
        // values; only then is it changed on the root.
        propertyChanged(clientA, c.atom);
        for (const auto &other : cases)
            EXPECT_TRUE(other.kept(cache.root())) << "a window's property of that name is another: " << other.name;
        X11WindowCache::Changes changes;
        // Changes are written into the caller's object from here until a null pointer is passed.
        // It must be switched off before changes goes out of scope at the end of the row, or the
        // cache would write to a dead object.
        cache.noteChanges(&changes);
        propertyChanged(rootWindow, c.atom);
        cache.noteChanges(nullptr);
        EXPECT_FALSE(c.kept(cache.root()));
        for (const auto &other : cases) {
            // Both of the window manager's properties stand for one kept answer; the stacking
            // order keeps only windows of the client list.
            const bool sameAnswer = (std::string_view(c.name).starts_with("_NET_SUPPORT")
                                        && std::string_view(other.name).starts_with("_NET_SUPPORT"))
                || (std::string_view(c.name) == "_NET_CLIENT_LIST"
                    && std::string_view(other.name) == "_NET_CLIENT_LIST_STACKING");
            // The address comparison picks out the row under test, whose value must be gone. The
            // link between the two lists runs one way: a change of the client list drops the
            // stacking order as well, but a change of the stacking order leaves the client list
            // kept.
            EXPECT_EQ(other.kept(cache.root()), &other != &c && !sameAnswer) << other.name;
        }
        EXPECT_EQ(changes.currentDesktop, c.atom == fake.ewmh._NET_CURRENT_DESKTOP);
        // Neither the client's nor the root's change of a root property may cost the client a
        // part.
        EXPECT_EQ(parts(clientA), allParts);
    }
}

// An event counts only in the form where event and window are the same, which the window delivers
// about itself. The form seen through the parent is a second report of the same thing and must
// change nothing. Moves drop the place alone; mapping, unmapping, reparenting and the frame's
// destruction also drop whether the window is shown. After a reparent or a destroyed frame the
// known chain of surrounding windows is out of date, so the client is no longer tracked until
// track() is called again.
TEST_F(X11WindowCacheTest, AStructureEventOfAClientOrAWindowAroundItDropsItsPlaceOrWhetherItIsShown)
{
    using Configure = xcb_configure_notify_event_t;
    // The columns are separate because they do not follow from each other: a destroyed frame drops
    // the place and ends the tracking, yet is not noted as a change of place, while a move is
    // noted and leaves the tracking alone.
    const struct
    {
        const char *name;
        std::function<void(X11WindowCacheTest &)> event;
        unsigned dropped; // of client A
        bool tracked; // client A afterwards
        bool noted; // as a change of A's place
    } cases[] = {
        {"the client moves", [](auto &t) { t.feed(structure<Configure>(XCB_CONFIGURE_NOTIFY, clientA, clientA)); },
            P::Place, true, true},
        {"its frame moves", [](auto &t) { t.feed(structure<Configure>(XCB_CONFIGURE_NOTIFY, frameA, frameA)); },
            P::Place, true, true},
        {"the window between moves",
            [](auto &t) { t.feed(structure<Configure>(XCB_CONFIGURE_NOTIFY, innerA, innerA)); }, P::Place, true,
            true},
        {"a move seen by its parent (counted once, by the client's own event)",
            [](auto &t) { t.feed(structure<Configure>(XCB_CONFIGURE_NOTIFY, innerA, clientA)); }, 0, true, false},
        {"its frame is moved by gravity",
            [](auto &t) {
                t.feed(structure<xcb_gravity_notify_event_t>(XCB_GRAVITY_NOTIFY, frameA, frameA));
            },
            P::Place, true, true},
        {"its frame is mapped",
            [](auto &t) { t.feed(structure<xcb_map_notify_event_t>(XCB_MAP_NOTIFY, frameA, frameA)); },
            P::Place | P::Shown, true, true},
        {"its frame is unmapped (another desktop)",
            [](auto &t) { t.feed(structure<xcb_unmap_notify_event_t>(XCB_UNMAP_NOTIFY, frameA, frameA)); },
            P::Place | P::Shown, true, true},
        {"the client is unmapped",
            [](auto &t) { t.feed(structure<xcb_unmap_notify_event_t>(XCB_UNMAP_NOTIFY, clientA, clientA)); },
            P::Place | P::Shown, true, true},
        {"an unmap seen by its parent",
            [](auto &t) { t.feed(structure<xcb_unmap_notify_event_t>(XCB_UNMAP_NOTIFY, innerA, clientA)); }, 0, true,
            false},
        {"the client gets a new frame",
            [](auto &t) {
                // Both numbers are 0x100, so this is the client's own report that it was given
                // another parent.
                t.feed(structure<xcb_reparent_notify_event_t>(XCB_REPARENT_NOTIFY, clientA, clientA));
            },
            P::Place | P::Shown, false, true},
        {"its frame is put elsewhere",
            [](auto &t) { t.feed(structure<xcb_reparent_notify_event_t>(XCB_REPARENT_NOTIFY, frameA, frameA)); },
            P::Place | P::Shown, false, true},
        {"its frame is destroyed",
            [](auto &t) {
                t.feed(structure<xcb_destroy_notify_event_t>(XCB_DESTROY_NOTIFY, frameA, frameA));
            },
            P::Place | P::Shown, false, false},
        {"a destruction seen by its parent",
            [](auto &t) {
                // Here event is 0x102 and window is 0x101: the frame reports its child, so client
                // A keeps its parts and stays tracked.
                t.feed(structure<xcb_destroy_notify_event_t>(XCB_DESTROY_NOTIFY, frameA, innerA));
            },
            0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have ended the tracking, so the chain of windows has to be set up
        // again as well as the parts.
        fill();
        X11WindowCache::Changes changes;
        // Noting starts only after fill(), so the record can hold nothing but the effect of the
        // row's single event.
        cache.noteChanges(&changes);
        c.event(*this);
        cache.noteChanges(nullptr);
        EXPECT_EQ(parts(clientA), allParts & ~c.dropped);
        EXPECT_EQ(cache.isTracked(WindowRef(clientA)), c.tracked);
        EXPECT_EQ(changes.places.contains(WindowRef(clientA)), c.noted);
        // Client B has another frame, so an event around client A must not reach it in any of the
        // three ways checked.
        EXPECT_EQ(parts(clientB), allParts);
        EXPECT_TRUE(cache.isTracked(WindowRef(clientB)));
        EXPECT_FALSE(changes.places.contains(WindowRef(clientB)));
    }
}

// Follows one window number through destruction, reuse and storing in steps. Each step builds on
// the state the one before left, so their order cannot be changed.
TEST_F(X11WindowCacheTest, ADestroyedClientIsForgottenAndAnUnwatchedOneNeverKept)
{
    // The client's own destruction ends more than its entry: the watch, the tracking and the link
    // from its frame go too. A leftover link would let events of frame 0x102 act for a client that
    // is gone.
    feed(structure<xcb_destroy_notify_event_t>(XCB_DESTROY_NOTIFY, clientA, clientA));
    EXPECT_EQ(cache.find(WindowRef(clientA)), nullptr);
    EXPECT_FALSE(cache.isWatched(WindowRef(clientA)));
    EXPECT_FALSE(cache.isTracked(WindowRef(clientA)));
    EXPECT_FALSE(cache.isAncestor(frameA)) << "its frame's events no longer stand for it";
    EXPECT_TRUE(cache.isAncestor(frameB));
    EXPECT_EQ(parts(clientB), allParts);

    // Its number may come back for another window, which is kept only once watched.
    cache.store(WindowRef(clientA), P::Values{}, P::Title);
    // The store above came without a watch. With no events arriving for such a window, a kept
    // title could go stale unnoticed.
    EXPECT_EQ(cache.find(WindowRef(clientA)), nullptr);
    cache.watch(WindowRef(clientA));
    P::Values values;
    values.title = QStringLiteral("new");
    cache.store(WindowRef(clientA), values, P::Title);
    ASSERT_NE(cache.find(WindowRef(clientA)), nullptr);
    // Only the title was stored, so only its bit may be set; parts of the destroyed window must
    // not come back with the number.
    EXPECT_EQ(cache.find(WindowRef(clientA))->parts, unsigned(P::Title));
    EXPECT_EQ(cache.find(WindowRef(clientA))->title, QStringLiteral("new"));

    // A part stored later joins those kept.
    cache.store(WindowRef(clientA), *cache.find(WindowRef(clientA)), P::State);
    // The mask of a later store is added to the one kept, not put in its place. The values passed
    // in come from the kept entry itself, so store() has to cope with reading from what it
    // updates.
    EXPECT_EQ(cache.find(WindowRef(clientA))->parts, unsigned(P::Title | P::State));

    // The window manager's check window going takes the answer whether one runs with it.
    ASSERT_TRUE(cache.root().windowManager.has_value());
    // The check window is matched by the number set in fill(); it was never watched as a client.
    feed(structure<xcb_destroy_notify_event_t>(XCB_DESTROY_NOTIFY, windowManagerCheck, windowManagerCheck));
    EXPECT_FALSE(cache.root().windowManager.has_value());

    // A client no longer managed is forgotten at once.
    cache.forget(WindowRef(clientB));
    // forget() has to undo as much as a destroy event does, including the link from frame 0x202
    // back to the client.
    EXPECT_EQ(cache.find(WindowRef(clientB)), nullptr);
    EXPECT_FALSE(cache.isTracked(WindowRef(clientB)));
    EXPECT_FALSE(cache.isAncestor(frameB));
}
