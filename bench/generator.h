// Helpers shared by the benchmark input generators.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace bench {

// Writes the file, ending the generator on failure.
inline void save(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    if (!f) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

// A letter (or prefix) followed by a number of at least four digits: M0042, b0042.
inline std::string numbered(const char* prefix, long n, int digits = 4) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*ld", prefix, digits, n);
    return buf;
}

// A byte as two hexadecimal digits with the $ prefix that every assembler here reads.
inline std::string HexByte(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%02lX", v & 0xFF);
    return buf;
}

}  // namespace bench
