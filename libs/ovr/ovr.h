/*
 * ovr: text and barcode recognition library.
 *
 * Every function may be called from any thread. Images are `ov` handles
 * (ov.h); a 0 or stale handle makes a call fail, never crash. Texts are
 * UTF-16 (char16_t) with capacities counted in units; paths are UTF-8.
 *
 * Results: 0 success, -1 failure, unless a function says otherwise.
 */
#ifndef OVR_H
#define OVR_H

#include "ov.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- text recognition -----------------------------------------------------
 * Recognition runs on the library's one worker thread. Its reports arrive
 * through the callback, only ever from that worker and never from inside a
 * call: type 2 with a percentage (non-decreasing, 0..100) while it works,
 * then exactly one type 1 with the result (0 success, -1 failure), then
 * nothing more for that run. No library lock is held while a callback runs.
 */
typedef void (*OvrOcrCallback)(int type, int value, void *user);

/* Starts the worker. Repeating it, or calling it again after ovrDeinitOcr,
 * is allowed. */
int ovrInitOcr(void);
/* Cancels a running recognition (its callback still gets its type 1 report,
 * -1) and stops the worker. No callback follows the return. Called from a
 * callback, it stops the worker once that callback returns and the run
 * reports nothing more. */
int ovrDeinitOcr(void);

/* Bit i selects language i: 0 eng, 1 chi_sim, 2 chi_tra, 3 tha, 4 deu,
 * 5 rus, 6 ell, 7 kor, 8 spa, 9 por, 10 ita, 11 swe. A language without its
 * traineddata in the data folder ($TESSDATA_PREFIX, else the system's) is
 * skipped and logged; a run with no language left fails. Read when a
 * recognition starts. A started worker begins loading the recognizer for a
 * new choice at once, in the background, so the next recognition need not
 * wait for it. */
int ovrSetOcrLanguage(int mask);

/* The languages of the bits above whose traineddata is in the data folder,
 * as a mask, so a program can tell which of its languages cannot be read. */
int ovrGetInstalledOcrLanguages(void);

/* Recognises img, only within rect {x, y, width, height} (clipped) when rect
 * is not null. mode: 1. The picture is copied before the call returns, so
 * the caller may release it at once. A bad handle, an empty region or no
 * usable language end the run through the callback (type 1, -1).
 * Returns 0 when the run was taken (its end, success or failure, always comes
 * through the callback), -1 when the worker is not started and -2 while
 * another recognition runs; neither of these calls back. The result of a
 * previous run is discarded when a new one starts. */
int ovrDiscernOcr(int mode, CamImage img, const int rect[4], OvrOcrCallback cb, void *user);

/* Text of the last recognition (lines end with '\n'). page: 0.
 * buf null: returns the length in units. Otherwise copies at most capacity
 * units, never splitting a surrogate pair, adds a terminator only when there
 * is room for it, and returns the full length. -1 when the last run failed,
 * is still running, or there was none. */
int ovrGetOcrPlainText(int page, char16_t *buf, int capacity);

/* Writes the last successful recognition to path, in the kind its extension
 * names (any case): .txt (UTF-8), .rtf, .doc (rich text), .docx, .xlsx,
 * .xls (XML spreadsheet) or .pdf (the picture with a searchable text layer).
 * The file is written beside the target and renamed, so a failure leaves no
 * partial file. -2 when the disk (or the file size limit) is full, -3 when the
 * recognition found no text (nothing is written), -1 for another extension,
 * no result, a recognition still running, or a target that cannot be written
 * otherwise. flags: 0. */
int ovrSaveOcr(const char *path, int flags);

/* ---- barcodes ---------------------------------------------------------------
 * Synchronous; the last recognition's codes are kept until the next one.
 */
int ovrInitBarcode(void);
int ovrDeinitBarcode(void);

/* Reads every barcode in img, only within rect {x, y, width, height}
 * (clipped) when rect is not null. Returns the number of codes, kept in
 * reading order (top to bottom, left to right); -1 on bad input or when
 * nothing is found. */
int ovrDiscernBarcode(CamImage img, const int rect[4]);
/* Number of codes of the last recognition (0 after a failed one). */
int ovrGetBarcodeCount(void);
/* Text of code i. buf null: returns its length in units. Otherwise writes at
 * most capacity - 1 units, cut at a code-point boundary, and a terminator
 * (nothing when capacity is 0). Returns the full length, so a cut shows as a
 * result of capacity or more; -1 for a bad index. */
int ovrGetBarcodeData(int index, char16_t *buf, int capacity);

#ifdef __cplusplus
}
#endif

#endif
