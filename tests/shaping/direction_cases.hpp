#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Paragraphs and the order they are shown in, as FriBidi's own command-line tool gives it
// (text_direction_linux_test checks each against the tool): whether the paragraph runs right to
// left, and the code points from left to right by their index in reading order.
struct DirectionCase {
    const char* what;
    std::string text;
    bool right_to_left;
    std::vector<std::uint32_t> visual;
};

inline const std::vector<DirectionCase> DIRECTION_CASES = {
    {"Hebrew", "תיקייה חדשה", true, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"Arabic", "مستندات المشروع", true, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"Persian with a non-joiner", "می\u200Cخواهم", true, {7, 6, 5, 4, 3, 2, 1, 0}},
    {"Latin, then Hebrew and digits", "abc אבג 123", false, {0, 1, 2, 3, 8, 9, 10, 7, 6, 5, 4}},
    {"Arabic, then Latin and digits",
     "ملف report 2024.txt",
     true,
     {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 3, 2, 1, 0}},
    {"Hebrew around a bracketed Latin word",
     "שלום (world) עולם",
     true,
     {16, 15, 14, 13, 12, 11, 6, 7, 8, 9, 10, 5, 4, 3, 2, 1, 0}},
    {"Hebrew in brackets inside Latin", "a(ב)c", false, {0, 1, 2, 3, 4}},
    {"Arabic-Indic digits first", "٣٤ دفتر", true, {6, 5, 4, 3, 2, 0, 1}},
    {"no strong character", "123 - 456", false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"Latin alone", "report.txt", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
};
