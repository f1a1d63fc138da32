#pragma once

// Scanned trees for the frame benchmark, built in memory in linear time: children vectors are
// filled directly instead of inserting path by path.
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tree/file_node.hpp"

namespace bench {

// File names of the kinds a home directory holds, some long, some not ASCII.
inline std::string realistic_name(std::mt19937_64& rng, std::size_t i) {
    static constexpr std::array<const char*, 8> stems = {"IMG_2021",
                                                         "report-final",
                                                         "node_modules",
                                                         "Screenshot from 2023-04-01",
                                                         "\xC3\xA9t\xC3\xA9_r\xC3\xA9sum\xC3\xA9",
                                                         "backup",
                                                         "libtarvok-core",
                                                         "data"};
    static constexpr std::array<const char*, 8> extensions = {".jpg", ".docx",   ".so",  ".png",
                                                              ".pdf", ".tar.gz", ".txt", ""};
    std::string name = stems[rng() % stems.size()];
    name += '_';
    name += std::to_string(i);
    if (rng() % 5 == 0) name += " (copy of the copy of an older version)";
    return name + extensions[rng() % extensions.size()];
}

// File names in scripts that are shaped and run right to left: Arabic, Hebrew and Devanagari,
// some with Latin and digits in them, of the lengths of realistic_name's.
inline std::string shaped_name(std::mt19937_64& rng, std::size_t i) {
    static constexpr std::array<const char*, 9> stems = {
        "ÙØ³ØªÙØ¯Ø§Øª Ø§ÙÙØ´"
        "Ø±ÙØ¹",                                          // Arabic
        "ØµÙØ± Ø§ÙØ¹Ø·ÙØ©",  // Arabic
        "×ª××§××× ×××©×",  // Hebrew
        "×ª××× ××ª",                    // Hebrew
        "à¤à¥à¤·à¤¤à¥à¤°à¤¿"
        "à¤¯",                                                      // Devanagari
        "à¤¦à¤¸à¥à¤¤à¤¾à¤µà¥à"
        "¤à¤¼",                                              // Devanagari
        "ÙÙÙ report",                                   // Arabic and Latin
        "×¡×××× final",                    // Hebrew and Latin
        "à¤¨à¤®à¤¸à¥à¤¤à¥ data"};
    static constexpr std::array<const char*, 4> extensions = {".jpg", ".pdf", ".txt", ""};
    std::string name = stems[rng() % stems.size()];
    name += ' ';
    name += std::to_string(i);
    return name + extensions[rng() % extensions.size()];
}

// Sizes spread evenly over ten orders of magnitude.
inline std::uint64_t spread_size(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> magnitude(0.0, 10.0);
    return static_cast<std::uint64_t>(std::pow(10.0, magnitude(rng)));
}

// Appends `count` children to `parent`; every `dir_every`-th one is an empty directory (0: none).
// Their names are realistic_name's, or shaped_name's when `shaped`.
inline void add_children(tarvok::FileNode& parent, std::size_t count, std::size_t dir_every,
                         std::mt19937_64& rng, bool shaped = false) {
    parent.children.mut().reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool is_dir = dir_every != 0 && i % dir_every == 0;
        const std::string name = shaped ? shaped_name(rng, i) : realistic_name(rng, i);
        tarvok::add_child(parent, name, is_dir, is_dir ? 0 : spread_size(rng));
    }
}

inline tarvok::FileNode finish(tarvok::FileNode root) {
    tarvok::compute_sizes(root);
    tarvok::sort_by_size(root);
    return root;
}

// One directory of `children` entries, a tenth of them (empty) directories.
inline tarvok::FileNode flat_directory(std::size_t children, bool shaped = false) {
    std::mt19937_64 rng(42);
    tarvok::FileNode root = tarvok::make_root("/home/user/big");
    add_children(root, children, 10, rng, shaped);
    return finish(std::move(root));
}

// `dirs` directories of `files_per_dir` files each below the root.
inline tarvok::FileNode nested_tree(std::size_t dirs, std::size_t files_per_dir) {
    std::mt19937_64 rng(7);
    tarvok::FileNode root = tarvok::make_root("/home/user");
    add_children(root, dirs, 1, rng);
    for (tarvok::FileNode& dir : root.children.mut()) add_children(dir, files_per_dir, 0, rng);
    return finish(std::move(root));
}

}  // namespace bench
