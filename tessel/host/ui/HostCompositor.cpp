#include "host/ui/HostCompositor.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool selectionHasOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

// A connection of its own to the display Qt uses (DISPLAY): Qt keeps its own out of reach.
bool x11CompositorRunning()
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    bool running = false;
    // An X server that cannot be asked gets no see-through windows: the safe answer.
    if (!xcb_connection_has_error(connection)) {
        const xcb_atom_t selection =
            internAtom(connection, QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen));
        running = selection != XCB_ATOM_NONE && selectionHasOwner(connection, selection);
    }
    xcb_disconnect(connection);
    return running;
}

} // namespace

bool HostCompositor::isRunning()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return x11CompositorRunning();
}
