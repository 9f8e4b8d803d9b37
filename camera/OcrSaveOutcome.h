#pragma once

// What became of a recognised document. Each tells the user something different: where the
// document is, that the page held no text, that the disk is full, or that the file could
// not be written.
enum class OcrSaveOutcome
{
    Saved,
    NoText,
    DiskFull,
    NotWritten,
};
