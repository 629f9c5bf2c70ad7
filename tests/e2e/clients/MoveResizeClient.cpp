// A test client that draws its own title bar, as client-side-decorated applications do: it asks
// the window manager for no decoration, and a left press in its top 30 pixels hands the drag to
// the window manager with a _NET_WM_MOVERESIZE move request, the way such toolkits do.
//
//     pl-moveresize-client NAME GEOMETRY
//
// GEOMETRY is WxH+X+Y. The window carries WM_CLASS (NAME, "PlMoveResize"), the title NAME, the
// process id and this host's name. The client runs until it is stopped by a signal.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int titleBarHeight = 30;
constexpr uint32_t moveWithPointer = 8;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

void setText(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(text.size()), text.data());
}

} // namespace

int main(int argc, char **argv)
{
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    if (argc != 3 || sscanf(argv[2], "%ux%u+%d+%d", &width, &height, &x, &y) != 4 || !width || !height) {
        fprintf(stderr, "usage: %s NAME WxH+X+Y\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;

    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), uint16_t(width),
        uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
        values);
    std::string wmClass = name;
    wmClass.push_back('\0');
    wmClass += "PlMoveResize";
    wmClass.push_back('\0');
    setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, name);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    setText(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // _MOTIF_WM_HINTS: flags = decorations, decorations = none.
    const uint32_t motif[5] = {2, 0, 0, 0, 0};
    const xcb_atom_t motifAtom = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motifAtom, motifAtom, 32, 5, motif);
    uint32_t hints[18] = {};
    hints[0] = 1u | 2u; // USPosition | USSize: the window manager keeps them
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    hints[3] = width;
    hints[4] = height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(c, w);
    xcb_flush(c);

    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS) {
            const auto *press = reinterpret_cast<xcb_button_press_event_t *>(event);
            if (press->detail == 1 && press->event_y < titleBarHeight) {
                // The press's implicit grab is ours; the window manager takes the pointer over.
                xcb_ungrab_pointer(c, press->time);
                xcb_client_message_event_t message = {};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = w;
                message.type = moveResize;
                message.data.data32[0] = uint32_t(press->root_x);
                message.data.data32[1] = uint32_t(press->root_y);
                message.data.data32[2] = moveWithPointer;
                message.data.data32[3] = 1; // the button
                message.data.data32[4] = 1; // an application's request
                xcb_send_event(c, 0, screen->root,
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    reinterpret_cast<const char *>(&message));
                xcb_flush(c);
            }
        }
        free(event);
    }
    xcb_disconnect(c);
    return 0;
}
