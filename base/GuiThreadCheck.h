#pragma once
// Widgets are the GUI thread's: a widget's frame entry checks that it runs there (one
// thread-local read). A widget touched from a camera thread is a race that would otherwise show
// only now and then, so every build but a release one stops at once; a release build must not
// end a lesson over it: it says so once in the log and the entry refuses the call.

enum class OffGuiThread { Stop, LogOnce };

// What this build does off the GUI thread.
OffGuiThread OffGuiThreadAction();

// True on the GUI thread (or with no application yet); the caller returns when false.
bool CheckGuiThread(const char *where, OffGuiThread action = OffGuiThreadAction());
