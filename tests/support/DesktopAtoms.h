#pragma once

// Xvfb runs no window manager or desktop, so the atoms that every desktop creates do not
// exist there, and the framework (which only looks them up) would write window properties
// named by atom 0, which the X server refuses and Xlib ends the program for. Tests that
// open windows under Xvfb create them first, as any user's desktop has.

#include <functional>
#include <initializer_list>

namespace test
{
    /** Creates the desktop's atoms on the current display; false if there is no display.
        The connection stays open: the X server forgets its atoms when its last client
        disconnects. */
    bool createDesktopAtoms();

    /** Clicks the left mouse button at a point of the screen, as a user would (through the
        X server's test extension, so the click reaches whichever window is there); the
        function runs between moving, pressing and releasing, to let event loops work. */
    bool clickOnScreen (int x, int y, const std::function<void()>& between);

    /** Gives a top-level window the X input focus, as a window manager does with a window
        that opens (Xvfb runs none). */
    bool giveInputFocus (void* windowHandle);

    /** Presses and releases a key with modifiers held, as a user would (through the X
        server's test extension, so it reaches whichever window has the input focus); keys
        are X key symbol names such as "Control_L" or "z". */
    bool pressKeysOnScreen (std::initializer_list<const char*> modifiers, const char* key, const std::function<void()>& between);

    /** How many windows deep the topmost window at a point of the screen lies (1 for a
        top-level window, more for windows embedded in it); 0 without a display. */
    int windowDepthAt (int x, int y);
}
