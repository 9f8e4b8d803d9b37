#pragma once
// The allocator's arenas, a fixed few for the whole process. glibc gives threads arenas of their
// own, up to eight per core, and an arena keeps what was freed in it (tens of megabytes at its
// end after a large picture's decode) for its own threads alone: decode threads each held on to
// what their last large decode freed. Threads sharing a few arenas reuse, and give back, what any
// of them freed. Called first thing in a program, before it makes a thread.
constexpr int kAllocatorArenas = 2;
void LimitAllocatorArenas();
