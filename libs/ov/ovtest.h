/*
 * ov test control: drives the demo cameras and observes the library from tests.
 * Not part of the programs' interface (ov.h).
 */
#ifndef OVTEST_H
#define OVTEST_H

#include "ov.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Adds a demo camera (model id: 4 hex digits; type 1..3) after ovInitDevs;
 * the device callback reports it. Returns its index or -1. */
int ovTestAddDemoCamera(const char *modelId, int type);
/* Removes the demo camera at index: its previews end and the device callback
 * reports the removal. */
int ovTestRemoveDemoCamera(int index);

/* Plugs the demo camera removed last back in: the same model, type and display
 * name, as after a replug into the same port (a new camera to the library). The
 * device callback reports it. Returns its index or -1. */
int ovTestReturnDemoCamera(void);

/* Reports button to the ovInitCtrlPanel callback, on the button thread. */
int ovTestPressButton(int button);
/* Fires the camera event of dev's running preview, on the camera-event thread. */
int ovTestFireCameraEvent(CamDevice dev);
/* The demo page is turned: a few frames of motion, then a still new page. */
int ovTestTurnPage(CamDevice dev);
/* The enlarged still size ovHasResizeResolution reports; 0, 0 for none. */
int ovTestSetResizeResolution(CamDevice dev, int width, int height);

/* From now on every demo camera films the picture at path (any file
 * ovLoadImage reads), stretched to its frame size, in place of the scene.
 * Null or "" brings the scene back. -1 when the file cannot be read. */
int ovTestSetDemoPicture(const char *path);

/* In manual delivery a demo camera sends frames only when asked. */
int ovTestSetManualDelivery(CamDevice dev, int on);
/* Sends k frames and waits up to timeoutMs for their callbacks to end. Returns
 * the number of callbacks that ended, -1 when dev is not previewing in manual
 * delivery or the call comes from dev's own callback. */
int ovTestDeliverFrames(CamDevice dev, int k, int timeoutMs);

/* From now on the named device function (e.g. "ovStartPreview") returns result
 * without doing anything. A null name clears every forced result. */
int ovTestForceResult(const char *function, int result);

/* The log of device calls with their arguments, one per line, e.g.
 * "ovStartPreview(3, 2, 2)". Copies at most capacity bytes (terminated);
 * with buf null returns the length including the terminating zero. */
int ovTestGetCallLog(char *buf, int capacity);
void ovTestClearCallLog(void);
/* The next time the named device function is entered, hook(user) runs on the
 * calling thread before the function does anything; once. A null name clears
 * it. -1 for a name without a hook. */
int ovTestOnCall(const char *function, void (*hook)(void *), void *user);

#ifdef __cplusplus
}
#endif

#endif
