/*
 * Talks to the X server directly through Xlib and its XTest extension. The input and query helpers
 * each open a connection, send their requests and close it again, so they share no state; only
 * atom creation keeps its connection, in a static. True from an input helper means that the
 * requests were sent, not that a window reacted.
 */
#include "support/DesktopAtoms.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <initializer_list>

bool test::createDesktopAtoms()
{
    // The initialiser runs once, so later calls repeat the first outcome, a failed connection
    // included.
    static Display* const display = [] {
        auto* opened = XOpenDisplay (nullptr);

        if (opened != nullptr)
        {
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_MOTIF_WM_HINTS",
                                      "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_STATE_FULLSCREEN" })
                XInternAtom (opened, name, False);

            XSync (opened, False);
        }

        return opened;
    }();

    return display != nullptr;
}

bool test::clickOnScreen (int x, int y, const std::function<void()>& between)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // Pointer first, then press and release, with time for the windows' event loops between.
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    // XSync sends the buffered request and waits until the server has processed it; otherwise
    // between() could run before the pointer had moved.
    XSync (display, False);
    between();
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    between();
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

bool test::giveInputFocus (void* windowHandle)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // The handle's value is the X window ID itself. The window must already be viewable, or the
    // server answers BadMatch, which ends the program under Xlib's default error handler.
    XSetInputFocus (display, (Window) windowHandle, RevertToParent, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

bool test::pressKeysOnScreen (std::initializer_list<const char*> modifiers, const char* key, const std::function<void()>& between)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    auto send = [&] (const char* name, bool down)
    {
        // Names become keycodes of the current layout, so "z" and "Z" press the same key, and
        // Shift has to be among the modifiers.
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, XStringToKeysym (name)), down ? True : False, CurrentTime);
        XSync (display, False);
        between();
    };

    for (const auto* modifier : modifiers)
        send (modifier, true);

    send (key, true);
    send (key, false);

    for (const auto* modifier : modifiers)
        send (modifier, false);

    XCloseDisplay (display);
    return true;
}

int test::windowDepthAt (int x, int y)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 0;

    // From the root down through the mapped windows that contain the point.
    int depth = 0;
    auto window = DefaultRootWindow (display);

    for (;;)
    {
        int childX = 0, childY = 0;
        Window child = 0;

        // Each pass starts from root coordinates, so no offsets accumulate. With one window
        // embedded in a top-level window, child is the top-level one, then the embedded one, then
        // 0, which gives depth 2.
        if (! XTranslateCoordinates (display, DefaultRootWindow (display), window, x, y, &childX, &childY, &child) || child == 0)
            break;

        window = child;
        ++depth;
    }

    XCloseDisplay (display);
    return depth;
}
