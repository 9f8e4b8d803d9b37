/* Thumbnail control drawn into a host window, loaded at run time by name.
 *
 * Handles are small positive ids (never 0, never a pointer). Apart from
 * zqcCreateThumbnail, every function returns 0, or -1 for an unknown handle or
 * a bad argument. Paths are UTF-8 and are handed back to the callbacks byte for
 * byte. Callbacks run on the GUI thread, after the control's own event handling
 * has returned, so a callback may stop, clear, restart and add again.
 *
 * There is no destroy call: the control is a child of the host window and dies
 * with it; its handle is freed then and later calls return -1. */
#ifndef ZELCOR_H
#define ZELCOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* (path, mode, user): mode 0 is a folder, 1 a picture. */
typedef int (*ZqcDbClickCallback)(const char* path, int mode, void* user);
/* (path, button): button 1 is the left button. */
typedef int (*ZqcClickCallback)(const char* path, int button);
/* The shown folder should be listed again; the argument is 0. */
typedef int (*ZqcUpdateCallback)(int reason);
/* A picture is to be edited, or recognised into a document. */
typedef int (*ZqcPathCallback)(const char* path);

/* A new handle (>= 1), or -1 when no handle is left. */
int zqcCreateThumbnail(void);
/* Fills the host (its native window id) with the thumbnail view, which then
 * follows the host's size. GUI thread only. reserved is ignored. */
int zqcInitLib(int handle, uintptr_t host, int reserved, int originX, int originY);
/* Registering a null callback removes it. */
int zqcSetDbClick(int handle, ZqcDbClickCallback callback, void* user);
int zqcSetLclk(int handle, ZqcClickCallback callback, void* user);
int zqcSetUpdate(int handle, ZqcUpdateCallback callback, void* user);
int zqcSetEdit(int handle, ZqcPathCallback callback, void* user);
int zqcSetOcr(int handle, ZqcPathCallback callback, void* user);
/* The host moved or changed size; the origin maps zqcRclk's point. */
int zqcReSizes(int handle, int originX, int originY);
/* 1: Simplified Chinese; 3 and anything else: English. */
int zqcSetLanguage(int handle, int code);
/* A right press at (x, y) relative to the origin: the item there gets its
 * menu, a press beside the items clears the selection. */
int zqcRclk(int handle, int x, int y);
/* Stops decoding; zqcAddImages is refused until zqcRestartThread. */
int zqcStopAddimage(int handle);
/* Empties the view. Never deletes files, whatever reserved holds. */
int zqcRemoveAll(int handle, int reserved);
/* Accepts files again and resumes decoding of items still waiting. */
int zqcRestartThread(int handle);
/* Appends one item for an existing file or folder and returns at once. A
 * picture's thumbnail is decoded in the background once it is in sight or near
 * it; the control keeps a fixed number of thumbnails, whatever the folder holds,
 * and makes the others again when they are scrolled to. -1 for a missing path
 * or while stopped. */
int zqcAddImages(int handle, const char* path);

#ifdef __cplusplus
}
#endif

#endif
