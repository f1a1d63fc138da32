#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "temp_dir.hpp"

// The reference tools' answers: a command run through the shell, its standard output read whole.
namespace tools {

inline bool installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return out;
}

// `text` in a file of its own, for tools that read their input from files.
inline std::string write_text(const tarvok::testing::TempDir& dir, const std::string& name,
                              const std::string& text) {
    const std::string file = dir / name;
    std::ofstream(file, std::ios::binary) << text << '\n';
    return file;
}

// `text` quoted for the shell.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

}  // namespace tools
