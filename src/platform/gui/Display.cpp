/*
 * Judges from Qt's platform variable, DISPLAY and, where xcb is built in, a trial connection
 * whether windows can be shown.
 */
#include "platform/gui/Display.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef KORVALIND_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kv::platform {

bool displayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
#ifdef KORVALIND_HAVE_XCB
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(c) == 0;
    // xcb_connect gives an object even when it fails, so it is released on both outcomes.
    xcb_disconnect(c);
    return reached;
#else
    return true;
#endif
}

bool platformNamedByUser() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace kv::platform
