/* Vistrel: live views, recordings and playback of IP cameras, C interface. */
#ifndef VISTREL_H
#define VISTREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A host window: an opaque 32-bit id handed out by VistrelHost_CreateWindow; 0 is no window.
   Ids are never reused in the life of the process. */
typedef uint32_t HWND;
typedef int BOOL;

/* Window messages sent to a host window's procedure. */
#define VISTREL_WM_USER 0x0400
#define VISTREL_MSG_PLAYBACK_END (VISTREL_WM_USER + 100)  /* 1124: wParam handle, lParam end code */
#define VISTREL_MSG_PLAYBACK_TIME (VISTREL_WM_USER + 101) /* 1125: wParam handle, lParam const char* time */
#define VISTREL_MSG_PICTURE_SIZE (VISTREL_WM_USER + 102)  /* 1126: wParam width, lParam height */
#define VISTREL_MSG_EXPORT (VISTREL_WM_USER + 103)        /* 1127: wParam 0 or -1, lParam percent */
#define VISTREL_MSG_STATUS (VISTREL_WM_USER + 110)        /* 1134: wParam session handle, lParam status */

/* Status values of VISTREL_MSG_STATUS. */
#define VISTREL_STATUS_FIRST_PICTURE 102 /* the first picture of the session was decoded */
#define VISTREL_STATUS_ENDED 105         /* the session has ended; its handle is no longer valid */

/* Picture callback: packed 24-bit BGR rows, bottom row first; the buffer is valid during the call only.
   It runs on the session thread. After SDK_SetBMPCallBack clears or replaces it, one call to the old
   callback may still arrive (a picture already being delivered); keep its user data valid until then. */
typedef void (*BmpCallback)(int handle, const unsigned char* bgr, int width, int height, void* user);

/* ---- Library ----
   SDK_VIDEO_Init comes first, SDK_VIDEO_Cleanup last; Init after Cleanup starts the library again.
   Tracing: silent unless the environment variable VISTREL_TRACE is set when SDK_VIDEO_Init runs
   ("stderr", or a file to append to). Init routes FFmpeg's log (at most its INFO level) into that trace;
   credentials never appear in it. */
void SDK_VIDEO_Init(void);
void SDK_VIDEO_Cleanup(void);

/* ---- Live sessions ----
   ip and the URL built from it ("rtsp://ip:port/streamN") must fit 63 characters; port 0 means 554;
   channel 0 is /stream1. A NULL or empty user opens the stream without authentication.
   useTcp: RTP over the RTSP connection when its low byte is not 0, else RTP over UDP. */
int SDK_RealPlay(const char* ip, unsigned short port, const char* user, const char* password, int channel,
                 HWND hwnd, BOOL useTcp);
/* Waits at most 2 s for the session to end. Called on the thread that owns the session's window, it
   returns after those 2 s and the final status 105 arrives at the next pump. */
int SDK_StopRealPlay(int handle);
int SDK_SetBMPCallBack(int handle, int width, int height, BmpCallback callback, void* user);
/* From then on every window shows a window-sized part of the picture from (x, y) at 1:1; a part not
   wholly inside the picture is not drawn and the window keeps what it showed. */
int SDK_SetVideoPos(int handle, int x, int y, int unused1, int unused2);
/* Writes the picture decoded last, at its decoded size: type 1 JPEG at quality (0..100), any other type a
   24-bit BMP. 0 when the file was written; -1 for an unknown handle, before the first picture, or when
   the file could not be written (nothing is left behind). */
int SDK_CapturePicture(int handle, int type, int quality, const char* path);
int SDK_SetMulitVideoHwnd(int handle, HWND hwnd);
int SDK_StopMulitVideoHwnd(int handle, HWND hwnd);
int SDK_RedrawHwnd(int handle, HWND hwnd);
int SDK_StartRecord(int handle, const char* dbPath, int devId);
/* Live audio: a session's PCMU, L16 or L8 stream plays on the default ALSA device; it needs no window, so
   audio plays without one. With the environment variable VISTREL_AUDIO_TAP naming a file, the samples
   (16-bit little-endian, or 8-bit unsigned for L8) go into that file at playing speed instead. Without a
   sound device the session runs silent. */
int SDK_StopRecord(int handle);

/* ---- Playback and export of recordings ---- */
int SDK_PlayBack(int devId, const char* start, const char* end, HWND hwnd, const char* dbPath);
int SDK_StartPlayBack(int handle);
int SDK_PausePlayBack(int handle);
int SDK_SetPlayBackSpeed(int handle, float speed);
int SDK_SetPlayBackPos(int handle, const char* time);
int SDK_RedrawPlayBack(int handle, int unused);
int SDK_StopPlayBack(int handle);
/* Export: one at a time. Copies the recorded H.264 pictures of devId between the UTC texts start and end
   ("YYYY-MM-DD HH:MM:SS") into outPath (a local file of at most 255 characters; the container follows its
   extension, MP4 when it names none), starting at the first key frame. Sends VISTREL_MSG_EXPORT to hwnd:
   (0, percent) while it runs (at most 99), (0, 100) once the file is complete (also after SDK_StopExport),
   (-1, 0) when nothing was found or no file could be written. Returns 1 when started, -1 when an export
   runs, an argument is missing or the index cannot be opened. */
int SDK_ExportRecord(int devId, const char* start, const char* end, const char* outPath, const char* dbPath,
                     HWND hwnd);
/* Delivers the calling thread's window messages while it waits for the export to end (each wait at most
   2 s, restarted after every message). 0, or -1 when no export runs. SDK_VIDEO_Cleanup stops it too. */
int SDK_StopExport(int unused);

/* ---- Developer stream test: copies the stream named by the environment variable
   VISTREL_OPENRECORD_URL into "222.mp4" in the current folder until SDK_CloseRecord. ---- */
int SDK_OpenRecord(int unused1, int unused2);
int SDK_CloseRecord(void);

/* ---- Host windows (Linux stand-in for window handles and SendMessage) ----
   A window belongs to the thread that creates it. Messages sent from that thread run its procedure
   directly; messages sent from other threads wait in the owner thread's queue until the owner calls
   VistrelHost_PumpMessages (watch VistrelHost_MessageFd for readability, e.g. with a QSocketNotifier).
   A send to an unknown or destroyed window, or to a window whose owner thread has ended, returns 0 at
   once; a send that is not pumped within 10 s gives up and returns 0. */
typedef intptr_t (*VistrelWindowProc)(HWND hwnd, unsigned int msg, uintptr_t wParam, intptr_t lParam,
                                      void* user);

/* x11Window: the X11 window to present into, or 0 for a virtual window. Returns 0 on failure. */
HWND VistrelHost_CreateWindow(unsigned long x11Window, int width, int height, VistrelWindowProc proc, void* user);
int VistrelHost_DestroyWindow(HWND hwnd);                          /* 0, or -1 for an unknown window */
int VistrelHost_SetWindowSize(HWND hwnd, int width, int height);   /* 0, or -1 */
int VistrelHost_MessageFd(void);   /* readable while the calling thread's queue holds messages */
int VistrelHost_PumpMessages(void); /* delivers the calling thread's queued messages; returns how many */

/* Frames presented to a virtual window (x11Window 0): 32-bit BGRA rows, top row first, at the size set
   with VistrelHost_SetWindowSize; called on the presenting thread, the buffer is valid during the call
   only. A NULL tap stops the calls; one call already under way may still arrive after that.
   Returns 0, or -1 for an unknown window. */
typedef void (*VistrelFrameTap)(HWND hwnd, const unsigned char* bgra, int width, int height, int stride,
                                void* user);
int VistrelHost_SetFrameTap(HWND hwnd, VistrelFrameTap tap, void* user);

#ifdef __cplusplus
}
#endif

#endif
