// The desktop helpers on Windows, where every session has its desktop and input goes in
// through SendInput. Keys (pressKeysOnScreen) are X key symbol names, and only the X11 tests
// that need them use them: they exist on Linux only.

#include "support/DesktopAtoms.h"

#include <windows.h>

bool test::createDesktopAtoms()
{
    return true;
}

bool test::clickOnScreen (int x, int y, const std::function<void()>& between)
{
    if (! SetCursorPos (x, y))
        return false;

    between();

    INPUT press {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    auto release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;

    if (SendInput (1, &press, sizeof (INPUT)) != 1)
        return false;

    between();
    const auto released = SendInput (1, &release, sizeof (INPUT)) == 1;
    between();
    return released;
}

bool test::giveInputFocus (void* windowHandle)
{
    return SetForegroundWindow (static_cast<HWND> (windowHandle)) != 0;
}

int test::windowDepthAt (int x, int y)
{
    auto window = WindowFromPoint (POINT { x, y });
    int depth = 0;

    for (; window != nullptr; window = GetParent (window))
        ++depth;

    return depth;
}
