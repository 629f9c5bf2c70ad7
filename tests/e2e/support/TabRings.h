#pragma once

#include "support/AccessibleTree.h"
#include "support/XSession.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Whether each stop of a Tab walk shows that it holds the focus, read from the screen (XGetImage
// of the root) as a sighted keyboard user sees it: the window before and after each press, and
// around and within the stop's extents, pixels that changed by at least 3:1. A line's worth of
// them (twice the stop's least side) is a ring; fewer is a stop that shows nothing. Where the press
// scrolled the window, the stop is judged instead against the screen after the next press, when
// it has given the focus away; a stop scrolled both times, or the walk's last, goes unjudged.
class TabRings
{
public:
    // Reads `frame` (root coordinates) of the session's screen.
    TabRings(const XSession &x, const QRect &frame);

    // The screen as it is before the first press, with `stop` holding the focus.
    void settle(const AccessibleTree::Element &stop);
    // The focus moved to `stop`: an empty text, or what is wrong, led by `where`.
    QString moveTo(const AccessibleTree::Element &stop, const QString &where);

private:
    struct Stop
    {
        QRect extents; // in frame coordinates
        QString where;
        bool field = false; // text is typed into it
    };

    QImage shot() const;
    // Pixels around `stop` that stand 3:1 apart between the two shots, leaving out the bands of
    // `others` (a ring that went or came there).
    int ringPixels(const QImage &without, const QImage &with, const Stop &stop, const QList<QRect> &others) const;
    // Whether more than a sliver of the window changed outside the bands: the window scrolled.
    bool scrolled(const QImage &a, const QImage &b, const QList<QRect> &bands) const;
    static int needed(const QRect &stop);
    static QString verdict(const Stop &stop, int pixels);

    const XSession &m_x;
    QRect m_frame;
    QImage m_last;
    std::optional<Stop> m_previous;
    // A stop whose press scrolled the window, still to be judged.
    std::optional<Stop> m_pending;
};
