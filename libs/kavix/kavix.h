/* Kavix: the link to the Wi-Fi document camera (frames and commands over HTTP).
 *
 * The camera's address comes from KAVIX_CAMERA=host:port (an IPv4 address, an
 * [IPv6] address or a name; default 127.0.0.1:8081), read by StartSocket and
 * resolved on the calling worker threads, so StartSocket never blocks.
 * docs/kavix-protocol.md describes what a camera answers.
 *
 * Every function may be called from any thread; frame and command calls may
 * run at once. Results: the Send* calls give 1 accepted, 0 refused by the
 * camera, -1 unreachable or silent past the bound (connect 1 s, answer 3 s);
 * the other int calls give 0 or -1. Diagnostics go to stderr only with
 * KAVIX_LOG=1; names and passwords never appear in them. */
#ifndef KAVIX_H
#define KAVIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Frame buffer: the picture from byte 0, its byte count (int32, little-endian)
 * at KAVIX_FRAME_COUNT_OFFSET; a count below 1 means no new frame. */
#define KAVIX_FRAME_CAPACITY 0x400000
#define KAVIX_FRAME_COUNT_OFFSET 0x400000
#define KAVIX_FRAME_BUFFER_SIZE 0x400004

/* Size table: uint8 row count N, 3 unused bytes, then N rows of int32 width,
 * height, frames per second (little-endian) at KAVIX_TABLE_ROW_OFFSET(i). */
#define KAVIX_TABLE_HEADER_SIZE 4
#define KAVIX_TABLE_ROW_SIZE 12
#define KAVIX_TABLE_ROW_OFFSET(i) (KAVIX_TABLE_HEADER_SIZE + KAVIX_TABLE_ROW_SIZE * (i))
#define KAVIX_TABLE_MAX_ROWS 255

/* Opens the link: reads the address. -1 (one stderr line) when it is malformed;
 * the link then stays closed. */
int StartSocket(void);
/* Stops the frame receiver, makes a running command return -1 at once and
 * fails every later call until the next StartSocket. */
int CloseSocket(void);

/* Starts the frame receiver, which keeps the newest complete picture and
 * reconnects every 500 ms while started. -1 when the link is closed or the
 * receiver already runs. */
int Http_Start(void);
/* Stops the receiver; calling it again, from any thread, does nothing. */
int Http_Stop(void);
/* The frame buffer (KAVIX_FRAME_BUFFER_SIZE bytes, owned by the library): the
 * newest picture not yet returned, or count 0 when there is none. NULL while
 * the receiver is not started. The buffer changes only inside this call. */
unsigned char *Get_Frame(void);

/* UTF-8 texts, sent as given. */
int SendChangeName(const char *name);
int SendChangePass(const char *password);
int SendClearPass(void);
int SendChangeFpsRes(int fps, int width, int height);
int SendReboot(void);
/* The camera's size table in the layout above, or NULL on any failure. A block
 * returned stays valid and unchanged until the process ends. */
unsigned char *getResolutionParmas(void);

#ifdef __cplusplus
}

static_assert(KAVIX_FRAME_BUFFER_SIZE == KAVIX_FRAME_COUNT_OFFSET + sizeof(int32_t), "frame buffer layout");
static_assert(KAVIX_FRAME_CAPACITY == KAVIX_FRAME_COUNT_OFFSET, "picture fills the buffer up to the count");
static_assert(KAVIX_TABLE_ROW_OFFSET(0) == 4 && KAVIX_TABLE_ROW_OFFSET(1) == 16, "table row layout");
static_assert(KAVIX_TABLE_ROW_SIZE == 3 * sizeof(int32_t), "a row is three int32");
static_assert(KAVIX_TABLE_MAX_ROWS == UINT8_MAX, "the row count is one byte");
#endif

#endif
