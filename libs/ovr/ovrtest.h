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

/* Recognizers the library has made that still exist. */
int ovrTestRecognizers(void);

/* For workers started after the call: hook(user) runs on a loading thread once its
 * load has handed the recognizer over; NULL for none. */
void ovrTestOnRecognizerLoaded(void (*hook)(void *), void *user);

#ifdef __cplusplus
}
#endif

#endif
