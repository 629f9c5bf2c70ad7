#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Replies, events and errors from xcb are malloc'd and owned by the caller.
struct X11Free
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using X11Reply = std::unique_ptr<T, X11Free>;

// Takes a reply and drops the error that comes instead of it.
template<typename R, typename Cookie, typename Fn>
X11Reply<R> takeReply(xcb_connection_t *c, Fn replyFn, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    X11Reply<R> reply(replyFn(c, cookie, &error));
    std::free(error);
    return reply;
}
