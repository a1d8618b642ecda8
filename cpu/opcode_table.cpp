#include "cpu/opcode_table.h"

#include <cctype>

namespace cpu {
namespace {

constexpr std::string_view kProfileNames[kProfileCount] = {"6502", "65C02", "R65C02", "W65C02S"};

constexpr std::string_view kModeNames[kModeCount] = {
    "implied",          "accumulator",         "immediate",      "zero page",
    "zero page,X",      "zero page,Y",         "absolute",       "absolute,X",
    "absolute,Y",       "(absolute)",          "(zero page,X)",  "(zero page),Y",
    "(zero page)",      "(absolute,X)",        "relative",       "zero page,relative",
};

// Whether two names are equal without regard to the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The name of a profile.
std::string_view ProfileName(Profile profile) { return kProfileNames[static_cast<unsigned>(profile)]; }

// The profile with this name, in any case.
std::optional<Profile> ParseProfile(std::string_view name) {
    for (int i = 0; i < kProfileCount; ++i)
        if (SameName(name, kProfileNames[i])) return static_cast<Profile>(i);
    return std::nullopt;
}

// The readable name of an addressing mode.
std::string_view ModeName(Mode mode) { return kModeNames[static_cast<unsigned>(mode)]; }

}  // namespace cpu
