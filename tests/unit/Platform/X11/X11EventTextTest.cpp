/*
 * Fills raw X events by hand and compares the one-line text X11EventText::describe makes of them.
 * Each row's function writes its fields into a zeroed buffer, which is then read back as a generic
 * event, the way a caller would pass it. Names supplies what the event alone cannot tell: atom
 * names, and the numbers by which RandR and XInput events are recognised.
 */
#include "Platform/X11/X11EventText.h"

#include <xcb/randr.h>
#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Events as xcb hands them over: 32 bytes, the generic ones with room for their tail.
struct EventBuffer
{
    // Zeroed, so a field that a row does not set prints as 0, such as "above 0x0". The alignment
    // suits the event structs laid over the bytes.
    alignas(8) unsigned char bytes[64] = {};
    template<typename Event>
    Event &as()
    {
        // A view into the buffer, not a copy: writing through it is what fills the event.
        return *reinterpret_cast<Event *>(bytes);
    }
    const xcb_generic_event_t *event() const { return reinterpret_cast<const xcb_generic_event_t *>(bytes); }
};

X11EventText::Names names()
{
    X11EventText::Names n;
    // An empty name means unknown, and the text then falls back to the number, as in "atom 77".
    n.atom = [](xcb_atom_t atom) { return atom == 300 ? QStringLiteral("_NET_WM_NAME") : QString(); };
    // Added to RandR's own event codes to get the response types on the wire.
    n.randrBase = 89;
    n.xinputOpcode = 131;
    return n;
}

} // namespace

TEST(X11EventText, NamesTheEventItsWindowAndWhatChanged)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*fill)(EventBuffer &);
        QString expected;
    };
    const Case cases[] = {
        {"a frame that moved",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_configure_notify_event_t>();
                e.response_type = XCB_CONFIGURE_NOTIFY;
                e.window = 0x1a00003;
                // Positions are signed and must print as -5, not as a large unsigned number.
                e.x = -5;
                e.y = 20;
                e.width = 958;
                e.height = 1055;
                e.border_width = 1;
            },
            QStringLiteral("ConfigureNotify window 0x1a00003 at -5,20 size 958x1055 border 1 above 0x0")},
        {"a property with a known name, deleted",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_property_notify_event_t>();
                e.response_type = XCB_PROPERTY_NOTIFY;
                e.window = 0x400001;
                e.atom = 300;
                e.state = XCB_PROPERTY_DELETE;
            },
            QStringLiteral("PropertyNotify window 0x400001 _NET_WM_NAME (deleted)")},
        {"an atom without a name, sent by a client",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_client_message_event_t>();
                // The top bit marks an event that came through SendEvent; it is masked off to find
                // the type and shown as "(sent)".
                e.response_type = XCB_CLIENT_MESSAGE | 0x80;
                e.window = 0x400001;
                e.format = 32;
                e.type = 77;
                // Only the first and last of the five words are set; the three between print as 0.
                e.data.data32[0] = 2;
                e.data.data32[4] = 9;
            },
            QStringLiteral("ClientMessage window 0x400001 atom 77 format 32 data (2, 0, 0, 0, 9) (sent)")},
        {"a key press",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_key_press_event_t>();
                e.response_type = XCB_KEY_PRESS;
                e.event = 0x2a0;
                e.detail = 38;
                e.root_x = 100;
                e.root_y = 200;
                e.state = 0xc;
            },
            QStringLiteral("KeyPress window 0x2a0 keycode 38 at 100,200 state 0xc")},
        {"a raw button of XInput",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_input_raw_button_press_event_t>();
                // XInput events share this one generic type, so the extension's opcode and then
                // event_type decide. The opcode has to equal the one in names().
                e.response_type = XCB_GE_GENERIC;
                e.extension = 131;
                e.event_type = XCB_INPUT_RAW_BUTTON_PRESS;
                e.deviceid = 2;
                e.detail = 1;
            },
            QStringLiteral("XI RawButtonPress device 2 button 1")},
        {"a monitor change",
            [](EventBuffer &b) {
                auto &e = b.as<xcb_randr_screen_change_notify_event_t>();
                // Built from the same base as in names(); with another base this would not be
                // taken for a RandR event.
                e.response_type = 89 + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
                e.root = 0x2a0;
                e.width = 3840;
                e.height = 1080;
            },
            QStringLiteral("RandR ScreenChangeNotify root 0x2a0 size 3840x1080")},
        {"an event of an extension not in use", [](EventBuffer &b) { b.as<xcb_generic_event_t>().response_type = 120; },
            QStringLiteral("event 120")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so no bytes of the previous event remain.
        EventBuffer buffer;
        c.fill(buffer);
        EXPECT_EQ(X11EventText::describe(buffer.event(), names()), c.expected);
    }
}
