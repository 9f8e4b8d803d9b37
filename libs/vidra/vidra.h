/*
 * Vidra: records a rectangle of the X screen ($DISPLAY) into a video file.
 *
 * Every function may be called from any thread. Recorders are 32-bit handles
 * (0 = none); a 0 or stale handle gives VIDRA_ERR_HANDLE, never a crash.
 * The file's container follows the extension (.mp4, .wmv, .flv, .avi; any
 * other gives MP4) and audio comes from the same device list as ov's
 * recorder, so one index names the same device in both.
 */
#ifndef VIDRA_H
#define VIDRA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
typedef struct ScreenRecParams {
    char path[260];      /* UTF-8, zero-terminated within the field */
    int32_t audioDevice; /* -1 none */
    int32_t frameRate;   /* 1..60 */
    int32_t left;
    int32_t top;
    int32_t width;       /* clipped to the screen; odd sizes rounded down to even */
    int32_t height;
    int32_t compression; /* 0 best .. 4 smallest; clamped */
    int32_t window;      /* kept, not used */
} ScreenRecParams;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ScreenRecParams) == 292, "ScreenRecParams is 292 bytes");
static_assert(offsetof(ScreenRecParams, audioDevice) == 260 && offsetof(ScreenRecParams, frameRate) == 264 &&
                  offsetof(ScreenRecParams, left) == 268 && offsetof(ScreenRecParams, top) == 272 &&
                  offsetof(ScreenRecParams, width) == 276 && offsetof(ScreenRecParams, height) == 280 &&
                  offsetof(ScreenRecParams, compression) == 284 && offsetof(ScreenRecParams, window) == 288,
              "ScreenRecParams layout");
#endif

/* Results of Vidra_PreCap (the other calls: 0 or -1). */
#define VIDRA_OK 0
#define VIDRA_ERR_PARAMS -1  /* no block, rate outside 1..60, negative size */
#define VIDRA_ERR_HANDLE -2  /* 0 or stale handle */
#define VIDRA_ERR_DISPLAY -3 /* no X display */
#define VIDRA_ERR_PATH -4    /* empty, unterminated, or the file cannot be created */
#define VIDRA_ERR_RECT -5    /* nothing of the rectangle on the screen */
#define VIDRA_ERR_ENCODER -6 /* an encoder is missing or refuses the size */
#define VIDRA_ERR_STATE -7   /* a recording runs */

int Vidra_Init(void);
int Vidra_CreateVidra(void);
/* Finishes a running recording first. */
int Vidra_DestroyVidra(int handle);
int Vidra_GetAudioDevNum(void);
/* Checks the block and the display and creates the file. May be repeated. */
int Vidra_PreCap(int handle, const ScreenRecParams *params);
/* -1 before a successful PreCap. */
int Vidra_Start(int handle);
/* 0 only when the file is finished and closed; waits a bounded time. On -1
 * the recorder stays and a later Stop reports again. */
int Vidra_Stop(int handle);
/* Why the last recording's file could not be finished: 0 it could, 1 the disk
 * (or the file size limit) is full, 2 it was not written whole, 3 it was no
 * longer at its path (it or its folder was deleted or moved: the recording is
 * lost); -1 for a bad handle or no recording. A Stop failing for one of these
 * ended the recording all the same. */
int Vidra_GetWriteError(int handle);
/* Why the last PreCap (VIDRA_ERR_PATH, VIDRA_ERR_ENCODER) or Start failed, as the
 * camera library's recorder tells it: 0 it did not (or for another reason), 1 the disk
 * (or the file size limit) has no room, 2 the file cannot be made or written at the path,
 * 4 the path names a file this account may not replace (another account's, in a sticky
 * folder), 5 the encoders refuse the recording; -1 for a bad handle. */
int Vidra_GetStartError(int handle);

#ifdef __cplusplus
}
#endif

#endif
