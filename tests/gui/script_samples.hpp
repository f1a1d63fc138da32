#pragma once

#include <string>
#include <vector>

// Names in scripts the embedded text font covers and in scripts only installed fonts cover.
inline const std::vector<std::string> SCRIPT_SAMPLES = {
    "Привет мир",        // Cyrillic
    "Ελληνικά",          // Greek
    "שלום",              // Hebrew
    "مرحبا",             // Arabic
    "สวัสดี",              // Thai
    "नमस्ते",              // Devanagari
    "中文文件夹",        // Han
    "日本語のファイル",  // Kana and Han
    "한국어 폴더",       // Hangul
    "party 🎉 😀",         // emoji, beyond the Basic Multilingual Plane
};
