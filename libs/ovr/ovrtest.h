/*
 * ovr test control: observes the recognition worker from tests.
 * Not part of the programs' interface (ovr.h).
 */
#ifndef OVRTEST_H
#define OVRTEST_H

#ifdef __cplusplus
extern "C" {
#endif

/* Recognizer loads the worker has started so far (in the background and for
 * recognitions), -1 without a worker. Waits up to timeoutMs for the newest
 * load not yet taken by a recognition; *ready: 1 when none is left loading. */
int ovrTestRecognizerLoads(int timeoutMs, int *ready);

#ifdef __cplusplus
}
#endif

#endif
