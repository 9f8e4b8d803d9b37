/*
 * ov: camera and imaging library.
 *
 * Every function may be called from any thread. Objects are 32-bit handles
 * (0 = none); a 0 or stale handle makes a call fail, never crash. An object
 * that one call is using stays alive until that call returns, even when
 * another thread releases it meanwhile.
 *
 * Results: 0 success, -1 failure, unless a function says otherwise.
 * Paths are UTF-8.
 */
#ifndef OV_H
#define OV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CamImage;

/* ---- image objects --------------------------------------------------------
 * An image is 1 channel (8-bit grey) or 3 channels (8-bit blue, green, red),
 * rows top first; the row stride is a multiple of 4 bytes. Sides are 1..65535
 * and an image holds at most 256 megapixels.
 */

/* size = {width, height}; channels 1 or 3. data (may be null: zero-filled)
 * holds the rows with the given stride; a stride of -1 means the 4-aligned
 * stride ((width * channels + 3) & ~3). The new image always has the
 * 4-aligned stride. Returns 0 on refusal. */
CamImage ovCreateImage(const int size[2], int channels, const void *data, int stride, int flags);
CamImage ovCloneImage(CamImage img);
int ovReleaseImage(CamImage img);
/* dst takes src's size, channels and pixels. */
int ovCopyImage(CamImage dst, CamImage src);

/* property 1 width, 2 height, 3 channels, 4 bytes per row; -1 on error. */
int ovGetImageProperty(CamImage img, int property);
/* The top row; row r starts r * stride bytes further. Valid until the image
 * is released or changed in place. Null on error. */
unsigned char *ovGetImageData(CamImage img);

/* ---- files -----------------------------------------------------------------
 * JPG, BMP, PNG, TIF, TGA, PCX, RAS (Sun raster) and GIF. Loading detects the
 * format by content; saving chooses it by the extension (any case: .jpg .jpeg
 * .bmp .png .tif .tiff .tga .pcx .ras .gif). Grey images stay 1 channel where
 * the format allows; alpha is flattened onto white; JPEG EXIF orientation is
 * applied. A save writes beside the target and renames, so a failed save
 * leaves no partial picture and an existing file intact; it returns -2 when
 * the disk is full (no space, quota or file size limit), -3 when this account
 * may not write there, -4 when another file keeps the name (another account's
 * in a sticky folder; one put there meanwhile in place of the file that had
 * it), -1 on any other failure. */
CamImage ovLoadImage(const char *path, int flags);
/* flags: 0, or OV_SAVE_SCRATCH for a file only this process reads, at once, in its
 * private scratch folder: written and renamed as any other, but not forced to the
 * disk first. */
#define OV_SAVE_SCRATCH 0x1
int ovSaveImage(CamImage img, const char *path, int flags);
/* The same for a name chosen as free (a new snapshot's): nothing that has path
 * is ever replaced; when another file took it meanwhile, the picture takes the
 * next free name after it (NAME_001.EXT, NAME_002.EXT, ...). The path taken is
 * written to taken (capacity bytes with the zero; may be null; empty when it
 * does not fit). -4 when no free name was left. */
int ovSaveNewImage(CamImage img, const char *path, int flags, char *taken, int capacity);

/* ---- processing --------------------------------------------------------------
 * Each operation accepts 1- and 3-channel images. With out null it changes
 * img in place; otherwise img is left as it is and *out receives a new image
 * that the caller releases. Rectangles are {x, y, width, height} in pixels. */

/* Clipped to the image; a rectangle entirely outside or empty fails. */
int ovCropImage(CamImage img, const int rect[4], CamImage *out);
/* Positive degrees turn counter-clockwise. Multiples of 90 are exact and
 * swap the size for odd quarters; other angles turn onto an enlarged white
 * canvas. interpolation: 0 nearest, otherwise bilinear. */
int ovRotateImage(CamImage img, float degrees, int interpolation, CamImage *out, int flags);
int ovResizeImage(CamImage img, int width, int height, CamImage *out);
/* mode 0 top to bottom, 1 left to right, -1 both. */
int ovFlipImage(CamImage img, int mode, CamImage *out);
/* code 6 only: 8-bit grey by BT.601 weights; grey of grey is a copy. */
int ovCvtImageColor(CamImage img, int code, CamImage *out);
/* Negative: 255 - v per channel. */
int ovReverseImage(CamImage img, CamImage *out);
/* Grey result: 255 where the grey value is above value, else 0. */
int ovThresholdImage(CamImage img, int value, CamImage *out);
/* Grey result, white background and black strokes under uneven light: a pixel
 * is black when it is clearly darker than its neighbourhood's mean.
 * blockSize: odd neighbourhood side, 0 chooses one from the image size. */
int ovAdaptiveThresholdImage(CamImage img, int blockSize, CamImage *out);
int ovEmbossImage(CamImage img, CamImage *out);
int ovSharpenImage(CamImage img, CamImage *out);
/* Gaussian smoothing; kernel: odd side, 0 chooses 5. */
int ovSmoothImage(CamImage img, int kernel, CamImage *out);
/* Paper background to white: each channel is divided by the page's local
 * background level, so a tinted or shaded page turns white, strokes stay dark. */
int ovDelImageBkColor(CamImage img, CamImage *out);
/* Puts srcRect of src into dstRect of dst (scaled when the sizes differ;
 * a null rectangle means the whole image). transparency 0..100 is the share
 * of dst's own pixels that stays (0: src replaces). Channels are converted to
 * dst's. Parts outside either image are clipped. */
int ovBlendImage(CamImage dst, const int dstRect[4], CamImage src, const int srcRect[4],
                 int transparency, int flags);
/* Document page on a desk. With points: only reports the page's four corners
 * as x, y pairs, clockwise from top-left. Without: perspective-corrects and
 * crops the page (in place, or into *out). When no page is found the result
 * is -1, the image is unchanged and the points are the image's own corners. */
int ovDeskewImage(CamImage img, int flags, int points[8], CamImage *out);
/* Difference of two pictures in percent (0..100): the share of 4x4 blocks
 * whose mean grey level differs by more than 16. Sensor noise and small light
 * changes stay near 0; a page turned or changed under the camera gives 20 or
 * more. -1 when the sizes or channel counts differ. */
int ovCompareImage(CamImage a, CamImage b);

/* ---- log ---------------------------------------------------------------------
 * One line per call, printf format, to $XDG_STATE_HOME/ov/ov.log (default
 * ~/.local/state/ov/ov.log), capped at 2 MiB (the previous part kept as ov.log.1).
 * Never fails visibly. Pass outside text as an argument ("%s"), never as the
 * format. Lines of level OV_LOG_LEVEL_DEBUG (per-frame tracing) are written
 * only while the environment variable OV_LOG_DEBUG is set to anything but
 * "" or "0"; a camera's frames would otherwise rotate the lines that explain a
 * failure out of the log within minutes. */
#define OV_LOG_LEVEL_DEBUG 5
void ovWriteInfo(int level, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* A stage of the start reached (the program's toolkit up, its window built, the camera opened,
 * streaming, its first frame, the first picture painted): one OV_LOG_LEVEL_DEBUG line
 * "stage NAME at T ms", T on the monotonic clock (CLOCK_MONOTONIC) that a process timing the
 * start reads too. */
void ovWriteStage(const char *stage);

/* ---- devices -------------------------------------------------------------------
 * Cameras of class 1 (video): USB cameras through V4L2 or, when OV_DEMO_CAMERAS
 * is set ("2" or "10a4:1,0585:2": model id:type), built-in demo cameras.
 * Callbacks run on the library's own threads and never under an internal lock:
 * the device callback, the hardware buttons and the camera event each have a
 * thread; every previewing device has one for its frames. */
typedef uint32_t CamDevice;

/* devClass 1; event 1 added, 2 removed. */
typedef void (*OvDevChangeCallback)(int devClass, int index, int event);
/* n is 1 on the first frame after each start. The image belongs to the call:
 * it may be changed in place and is released when the call returns. */
typedef void (*OvFrameCallback)(CamDevice dev, CamImage image, int n);
/* A camera event (the snapshot key). */
typedef void (*OvCameraEventCallback)(void);
typedef void (*OvButtonCallback)(int button);

/* Finds the cameras and starts watching for arrivals and removals; the cameras
 * present are reported as arrivals too. cb may be null. */
int ovInitDevs(OvDevChangeCallback cb, void *reserved);
/* Stops every preview and callback thread and waits for running callbacks
 * (except the caller's own). Afterwards no callback runs and the handles of
 * the devices are gone: releasing them does nothing. */
int ovDeinitDevs(void);
/* Indexes run 0..count-1. A removal frees its index and an arrival takes the
 * lowest free one, so after a removal an index below the count may be empty. */
int ovGetDevCount(int devClass);
/* 0 for a bad class or index, or a camera that cannot be opened. */
CamDevice ovCreateDevice(int devClass, int index);
int ovReleaseDevice(CamDevice dev);
/* -1 when the camera has gone. */
int ovGetDevIndex(CamDevice dev);
/* 1 document camera, 2 or 3 secondary camera. */
int ovGetDevOvardType(CamDevice dev);
/* 1 YUY2, 2 MJPG, 3 both. */
int ovGetSubtype(CamDevice dev);
/* With buf null: the length including the terminating zero. Otherwise at most
 * capacity bytes are written, always terminated; 0 on success. The display
 * name is "usb#vid_VVVV&pid_PPPP#<bus path>" ("0000" for a camera off USB). */
int ovGetDevFriendlyName(CamDevice dev, char *buf, int capacity);
int ovGetDevDisplayName(CamDevice dev, char *buf, int capacity);
/* 0 closed, 1 opening, 2 previewing, 3 paused. */
int ovGetDevState(CamDevice dev);

/* outputType 1 YUY2, 2 MJPG; a type the camera lacks falls back to the one it
 * offers. sizeIndex is clamped to the list. The last four arguments are
 * ignored. 0 started, -1 failed (busy camera, bad handle). */
int ovStartPreview(CamDevice dev, OvFrameCallback frameCb, void *frameUser,
                   OvCameraEventCallback eventCb, void *eventUser, int sizeIndex, int outputType,
                   int reserved1, int reserved2, int reserved3, int reserved4);
/* Returns after the running frame and camera-event callbacks of the device have
 * ended; none starts afterwards. Called from the device's own callback it does
 * not wait. Stopping a stopped preview succeeds. */
int ovStopPreview(CamDevice dev);
int ovPausePreview(CamDevice dev);
int ovResumePreview(CamDevice dev);

/* Frame sizes per output type, largest first. Width and height outside the
 * list answer 0. */
int ovGetResolutionCountEx(CamDevice dev, int outputType);
int ovGetResolutionWidthEx(CamDevice dev, int outputType, int index);
int ovGetResolutionHeightEx(CamDevice dev, int outputType, int index);
/* -1 when the camera has no enlarged still size, else 0 and the size. */
int ovHasResizeResolution(CamDevice dev, int *width, int *height);

/* query 1 minimum, 2 maximum, 4 current value; 10001 when the camera lacks the
 * control. Proc-amp 1 brightness, 2 contrast, 5 sharpness, 6 gamma; camera
 * control 1 exposure, 7 focus. Values are clamped to the range; a manual
 * setting of 0 outside the range keeps the current value. */
int ovGetVideoProcAmp(CamDevice dev, int id, int query);
int ovSetVideoProcAmp(CamDevice dev, int id, int value, int flags);
int ovGetCameraControl(CamDevice dev, int id, int query);
int ovSetCameraControl(CamDevice dev, int id, int value, int automatic);
/* Focuses once. */
int ovSetAfactive(CamDevice dev);
/* Frames per second of the preview, or of the largest size when stopped. */
int ovGetFrameRate(CamDevice dev);
/* cb(button) for the cameras' hardware buttons; null stops them. */
int ovInitCtrlPanel(OvButtonCallback cb, void *user);

/* ---- recording -------------------------------------------------------------------
 * A recorder encodes its sources into a video file on its own thread, at the
 * recorded frame rate by wall clock: each tick takes the newest picture of each
 * source (repeated or dropped as needed); black until the first picture.
 * The container follows the path's extension (.mp4, .wmv, .flv, .avi; any other
 * or none gives MP4, the name kept as given). Odd sizes are rounded down to even.
 * Sequence: create, add sources, PreCap, Start, Stop, destroy. Destroying a
 * running recorder, or the program ending with one, finishes its file. */
typedef uint32_t CamVideoCap;

#pragma pack(push, 1)
typedef struct VideoCapParams {
    char path[260];         /* UTF-8, zero-terminated within the field */
    int32_t audioDevice;    /* index into the audio list, -1 none */
    int32_t frameRate;      /* 1..60 */
    int32_t compression;    /* 0 best .. 4 smallest; clamped */
    int32_t width;          /* 0 x 0: the first picture's size */
    int32_t height;
    int32_t reserved1;      /* 1 */
    int32_t reserved2;      /* 0 */
} VideoCapParams;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(VideoCapParams) == 288, "VideoCapParams is 288 bytes");
static_assert(offsetof(VideoCapParams, audioDevice) == 260 && offsetof(VideoCapParams, frameRate) == 264 &&
                  offsetof(VideoCapParams, compression) == 268 && offsetof(VideoCapParams, width) == 272 &&
                  offsetof(VideoCapParams, height) == 276 && offsetof(VideoCapParams, reserved1) == 280 &&
                  offsetof(VideoCapParams, reserved2) == 284,
              "VideoCapParams layout");
#endif

/* Prepares the recording layer; may be called more than once. */
int ovVideoCapInit(void);
CamVideoCap ovCreatVideoCap(void);
/* Finishes a running recording first. */
int ovDestroyVideoCap(CamVideoCap cap);
int ovVideoCapRemoveAllVideoSrc(CamVideoCap cap);
/* The frames of dev's preview, scaled into the rectangle x, y, width, height of
 * the picture (0 x 0: the whole picture). A camera that stops delivering leaves
 * its last picture; unplugged and plugged back in (the same display name), its
 * frames are recorded again from any handle that previews it, at any size. The last two arguments are ignored. */
int ovVideoCapAddVideoSrc(CamVideoCap cap, CamDevice dev, int x, int y, int width, int height, int reserved1,
                          int reserved2);
/* A source fed by ovVideoCapWriteVideoFrameWIFI, placed like a camera's. */
int ovVideoCapAddVideoSrcWIFI(CamVideoCap cap, int x, int y, int width, int height, int reserved1, int reserved2);
/* Turns every source's pictures by degrees before they are placed: a multiple of 90,
 * positive counter-clockwise as ovRotateImage; 0 at creation. Sizes and rectangles are
 * those of the turned pictures. -1 for a bad handle, another angle, or once started. */
int ovVideoCapSetRotation(CamVideoCap cap, int degrees);
/* Checks the record, creates the file and the encoders' settings. -1 for a bad
 * handle, no source, a path that is empty or not terminated within its field,
 * a file that cannot be created, negative or one-sided zero sizes, a rate
 * outside 1..60 or an encoder that is missing. May be repeated until Start. */
int ovVideoCapPreCap(CamVideoCap cap, const VideoCapParams *params);
/* -1 before a successful PreCap or when already started, or when the recording cannot begin
 * (its encoders refuse it; the file cannot be written or take the path's name). The file
 * takes the path's name, over whatever had it, only once the recording has begun; until then
 * that stays as it was. */
int ovVideoCapStart(CamVideoCap cap);
/* 0 only when the file is finished and closed. Waits a bounded time; on -1 the
 * recorder stays, and a later Stop reports again. */
int ovVideoCapStop(CamVideoCap cap);
/* Why a recording ended by itself, or its stop failed, because its file could not
 * be written: 0 it did not, 1 the disk (or the file size limit) is full, 2 another
 * write error (the file was not written whole), 3 the file was no longer at its
 * path when it was finished (it or its folder was deleted or moved): the recording
 * is lost, 4 a recording waiting for its first picture's size could not begin then
 * (ovVideoCapGetStartError says why; nothing was recorded); -1 for a bad handle. What was written up to then stays playable; Stop
 * then returns -1 and releases the recording. The file is flushed to the system
 * at least once a second and handed to the disk right after, so a crash or a
 * power cut keeps the recording up to about then. */
int ovVideoCapGetWriteError(CamVideoCap cap);
/* Why the last PreCap or Start failed, or the recording could not begin at its first
 * picture: 0 it did not (or for the record's values or the sources), 1 the disk (or the
 * file size limit) has no room, 2 the file cannot be made or written at the path, 4 the
 * path names a file this account may not replace (another account's, in a sticky folder),
 * 5 the encoders refuse the recording; -1 for a bad handle. The log names the system's
 * own cause. */
int ovVideoCapGetStartError(CamVideoCap cap);
/* The path the recording's file took once the recording began: the record's, or the next free
 * one after it (NAME_001.EXT, ...) when another file took a name nothing had when the record was
 * given. Into buffer (capacity bytes with the zero): 0, or -1 before the recording began, for a
 * bad handle or when it does not fit. */
int ovVideoCapGetPath(CamVideoCap cap, char *buffer, int capacity);
/* One picture for the pushed sources while recording: rows bottom first,
 * channels 1 (grey) or 3 (BGR); width = stride / channels, height = bytes / stride.
 * -1 (nothing written) for null rows, a stride below channels, other channel
 * counts, bytes not a positive multiple of stride, or when not recording. */
int ovVideoCapWriteVideoFrameWIFI(CamVideoCap cap, const void *rows, int bytes, int stride, int channels);
/* Recordings cut off before their end by a crash, a kill or a power cut: every recording is
 * noted (path, device, inode) in the user's private state folder while its file is written,
 * and this repairs only those noted ones whose writer is gone, wherever they were saved. A cut
 * AVI or WMV (its length missing from its headers) is copied into a new file of the same
 * container made beside it with the original's mode, which replaces it once the copy reads back
 * with a length; only while the path still leads, without a link at its end, to the noted file
 * of this user. Nothing else is looked at. cancelled (may be null) is asked between packets
 * with user; a cancelled repair leaves the original as it was and its note for the next call.
 * The number of recordings repaired, -1 when cancelled. */
int ovVideoCapRepairCutRecordings(int (*cancelled)(void *user), void *user);
/* Audio capture devices (ALSA; OV_AUDIO_DEVICES="A;B" lists silent test devices). */
int ovVideoCapGetAudioDevNum(void);
/* Name of device n into buf (at most capacity bytes, terminated); with buf null
 * the length including the zero. -1 for a bad index. */
int ovVideoCapGetAudioDevName(int n, char *buf, int capacity);

#ifdef __cplusplus
}
#endif

#endif
