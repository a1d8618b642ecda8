// A table row of the statement tests: a source, the bytes it
// places and the errors it reports, checked by assembling it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_harness.h"

namespace tvx::testing {

struct SourceCase {
    const char* source;
    const char* bytes;
    std::vector<std::string> errors;
};

// Assembles a source and compares the placed bytes and the reported error numbers.
inline void check_source(const std::string& source, const std::string& bytes,
                         const std::vector<std::string>& errors) {
    std::string out;
    std::vector<uint8_t> got = assemble_bytes(source, &out);
    EXPECT_EQ(hex(got), bytes) << source;
    EXPECT_EQ(errors_of(out), errors) << source << "\n" << out;
}

inline void check_source(const SourceCase& c) { check_source(c.source, c.bytes, c.errors); }

}  // namespace tvx::testing
