// A test client that maps windows of chosen EWMH types one after another, as applications do that
// draw the desktop or open with a splash screen:
//
//     pl-typed-windows NAME TYPE GEOMETRY [DELAY_MS TYPE GEOMETRY]...
//
// TYPE is desktop, dock, splash, dialog or normal; GEOMETRY is WxH+X+Y. Every window carries
// WM_CLASS (NAME, "PlTyped"), the title NAME-TYPE, the process id and this host's name, so the
// program under test sees an ordinary local application. A window mapped after a splash screen
// replaces it (the splash goes), as it does in real applications. The client runs until it is
// stopped by a signal.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

struct Geometry
{
    int x = 0, y = 0;
    unsigned width = 100, height = 100;
};

bool parseGeometry(const char *text, Geometry &g)
{
    return sscanf(text, "%ux%u+%d+%d", &g.width, &g.height, &g.x, &g.y) == 4 && g.width > 0 && g.height > 0;
}

const char *typeAtomName(const std::string &type)
{
    if (type == "desktop")
        return "_NET_WM_WINDOW_TYPE_DESKTOP";
    if (type == "dock")
        return "_NET_WM_WINDOW_TYPE_DOCK";
    if (type == "splash")
        return "_NET_WM_WINDOW_TYPE_SPLASH";
    if (type == "dialog")
        return "_NET_WM_WINDOW_TYPE_DIALOG";
    if (type == "normal")
        return "_NET_WM_WINDOW_TYPE_NORMAL";
    return nullptr;
}

void setText(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(text.size()), text.data());
}

xcb_window_t mapWindow(
    xcb_connection_t *c, xcb_screen_t *screen, const std::string &name, const std::string &type, const Geometry &g)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(g.x), int16_t(g.y), uint16_t(g.width),
        uint16_t(g.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    std::string wmClass = name;
    wmClass.push_back('\0');
    wmClass += "PlTyped";
    wmClass.push_back('\0');
    setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, name + "-" + type);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    setText(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_atom_t windowType = atom(c, typeAtomName(type));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &windowType);
    // WM_NORMAL_HINTS: the position and size were asked for by the user (USPosition | USSize), so
    // the window manager keeps them.
    uint32_t hints[18] = {};
    hints[0] = 1u | 2u;
    hints[1] = uint32_t(g.x);
    hints[2] = uint32_t(g.y);
    hints[3] = g.width;
    hints[4] = g.height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || (argc - 4) % 3 != 0) {
        fprintf(stderr, "usage: %s NAME TYPE GEOMETRY [DELAY_MS TYPE GEOMETRY]...\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    struct Step
    {
        int delayMs = 0;
        std::string type;
        Geometry geometry;
    };
    std::vector<Step> steps;
    for (int i = 2; i < argc;) {
        Step step;
        if (i > 2)
            step.delayMs = atoi(argv[i++]);
        step.type = argv[i++];
        if (!typeAtomName(step.type) || !parseGeometry(argv[i++], step.geometry)) {
            fprintf(stderr, "bad window: %s %s\n", step.type.c_str(), argv[i - 1]);
            return 2;
        }
        steps.push_back(step);
    }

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

    std::vector<xcb_window_t> splashes;
    for (const Step &step : steps) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
        const xcb_window_t w = mapWindow(c, screen, name, step.type, step.geometry);
        for (xcb_window_t splash : splashes)
            xcb_destroy_window(c, splash);
        splashes.clear();
        if (step.type == "splash")
            splashes.push_back(w);
        xcb_flush(c);
    }
    while (xcb_generic_event_t *event = xcb_wait_for_event(c))
        free(event);
    xcb_disconnect(c);
    return 0;
}
