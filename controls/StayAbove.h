// A window manager drops a window's "above" state while the window is withdrawn: a toolbar
// hidden and shown again at once (as the main window gives way to the screen layers) can come
// back mapped without it, below full-screen windows that keep theirs.
#pragma once

class QWidget;

// Asks the window manager again, once window is mapped, to keep it above normal windows.
// Does nothing for a window without the stays-on-top hint.
void StayAboveOnceMapped(QWidget *window);
