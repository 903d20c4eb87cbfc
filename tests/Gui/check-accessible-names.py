#!/usr/bin/python3
"""Checks through AT-SPI that every control of the desktop program's shown
windows has an accessible name, once the windows of the stage named by the
argument are there: "agreement" (the licence agreement) or "main" (the main
window with its download bubble, and the About window). Every wait polls
what it waits for."""
import sys
import time

import pyatspi

APP_NAME = "quorv-desktop"
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_LINK,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SCROLL_BAR,
}
LIMIT = 60.0


def poll(what, find):
    end = time.monotonic() + LIMIT
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under us while windows map
            found = None
        if found:
            return found
        time.sleep(0.05)
    sys.exit(f"timed out waiting for {what}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(node, role, name_part=None):
    for item in walk(node):
        if item.getRole() == role and (name_part is None or name_part in (item.name or "")):
            return item
    return None


def find_named(node, name):
    for item in walk(node):
        if (item.name or "") == name:
            return item
    return None


def showing(node):
    # GTK 4.8 marks only windows as showing; their contents are visible.
    state = node.getState()
    return state.contains(pyatspi.STATE_SHOWING) or state.contains(pyatspi.STATE_VISIBLE)


def unnamed_controls(app):
    bad = []
    for window in app:
        if window is None or not showing(window):
            continue
        for item in walk(window):
            if item.getRole() in CONTROL_ROLES and showing(item) and not (item.name or "").strip():
                bad.append(f"{window.name!r}: {item.getRoleName()} without a name")
    return bad


def main():
    stage = sys.argv[1]
    app = poll("the program on the accessibility bus", application)
    if stage == "agreement":
        poll("the acceptance box", lambda: find(app, pyatspi.ROLE_CHECK_BOX, "accept"))
        poll("the Continue button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Continue"))
    else:
        poll("the About window", lambda: find(app, pyatspi.ROLE_LABEL, "About Quorvane"))
        poll("the main window's menu", lambda: find(app, pyatspi.ROLE_TOGGLE_BUTTON, "Main menu")
             or find(app, pyatspi.ROLE_PUSH_BUTTON, "Main menu"))
        # The program shows the bubble as for two downloads at 40 percent.
        bubble = poll("the download bubble", lambda: find_named(app, "Download progress"))
        poll("the download bubble's count", lambda: find(bubble, pyatspi.ROLE_LABEL, "2 files - 40% complete"))
        print(f"download bubble: {bubble.getRoleName()} {bubble.name!r}")
    problems = unnamed_controls(app)
    checked = sum(1 for window in app if window is not None and showing(window) for item in walk(window)
                  if item.getRole() in CONTROL_ROLES and showing(item))
    for line in problems:
        print("UNNAMED:", line)
    print(f"{stage}: checked {checked} controls, {len(problems)} without a name")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
