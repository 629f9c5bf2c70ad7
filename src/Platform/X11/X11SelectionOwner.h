#pragma once

#include "Platform/X11/X11Connection.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>

// Who owns one manager selection of the screen (a compositor's _NET_WM_CM_S<n>, a tray's
// _NET_SYSTEM_TRAY_S<n>), followed through XFixes selection events, so a manager that starts,
// hands over or dies is noticed as it happens and nothing has to ask again. A manager killed
// without giving up its selection is noticed too: the server reports the client's close.
class X11SelectionOwner final : public QObject
{
    Q_OBJECT

public:
    // `selection` names the selection without the screen number ("_NET_WM_CM_S").
    X11SelectionOwner(X11Connection &connection, const QByteArray &selectionPrefix, QObject *parent = nullptr);

    // The owner's window, 0 while nobody owns the selection.
    std::uint32_t owner() const { return m_owner; }
    // False where the server has no XFixes: the owner is then the one read at construction.
    bool isFollowing() const { return m_following; }

Q_SIGNALS:
    void ownerChanged(std::uint32_t owner);

private:
    void handleEvent(const void *event);

    X11Connection &m_x;
    std::uint32_t m_selection = 0;
    std::uint32_t m_owner = 0;
    std::uint8_t m_xfixesEventBase = 0;
    bool m_following = false;
};
