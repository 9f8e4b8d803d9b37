#pragma once
// UTF-16 texts handed across the C interface: conversion and the capacity forms.
#include <string>
#include <string_view>

class Utf16Text {
public:
    static std::u16string fromUtf8(std::string_view utf8);

    // Largest n <= max units of text that does not end inside a surrogate pair.
    static size_t cutAtCodePoint(const std::u16string &text, size_t max);

    // Copies at most capacity units, never half a pair; a terminator only when
    // there is room after the text. Returns the full length.
    static int copyUnterminated(const std::u16string &text, char16_t *buf, int capacity);

    // Copies at most capacity - 1 units, never half a pair, and always a
    // terminator when capacity > 0. Returns the full length.
    static int copyTerminated(const std::u16string &text, char16_t *buf, int capacity);
};
