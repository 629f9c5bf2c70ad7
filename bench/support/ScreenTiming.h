#pragma once

// What the screen shows at a few points, read by a plain client of its own: for the benchmarks
// that time a change until it reaches the screen, the program's and a bare client's alike, so
// that both are read the same way.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ScreenTiming {

struct Point
{
    int x = 0;
    int y = 0;
};

// The pixels (0xRRGGBB) of the root window at `points`, in one round trip: the requests go out
// together and the replies are read after. With a compositor running, the root window holds what
// it composited. A pixel that cannot be read is 0xFF000000, which no screen pixel equals.
inline std::vector<std::uint32_t> rootPixels(xcb_connection_t *c, xcb_window_t root, const std::vector<Point> &points)
{
    std::vector<xcb_get_image_cookie_t> cookies;
    cookies.reserve(points.size());
    for (const Point &p : points)
        cookies.push_back(
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(p.x), std::int16_t(p.y), 1, 1, ~0u));
    std::vector<std::uint32_t> values;
    values.reserve(points.size());
    for (const xcb_get_image_cookie_t cookie : cookies) {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(c, cookie, nullptr);
        std::uint32_t value = 0xFF000000;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            value = *reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(reply)) & 0xFFFFFF;
        std::free(reply);
        values.push_back(value);
    }
    return values;
}

inline std::uint32_t rootPixel(xcb_connection_t *c, xcb_window_t root, int x, int y)
{
    return rootPixels(c, root, {Point{x, y}}).front();
}

} // namespace ScreenTiming
