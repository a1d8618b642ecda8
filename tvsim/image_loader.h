// Loading a program image into the 64 KiB of the machine: Intel HEX, sim65
// program files, PRG files and plain binaries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/opcode_table.h"

namespace tvsim {

enum class ImageFormat : uint8_t { Auto, Hex, Sim65, Prg, Binary };

// The format of a name given to --format; nullopt when it is none.
std::optional<ImageFormat> ParseImageFormat(std::string_view name);

// What loading found besides the bytes.
struct LoadedImage {
    ImageFormat format = ImageFormat::Auto;
    std::optional<uint16_t> start;          // the image's start address, when it gives one
    uint32_t low = 1, high = 0;             // the lowest and highest address loaded (high < low: none)
    // sim65 program files: the zero-page address of the parameter stack pointer and the CPU.
    uint8_t sim65_stack_pointer = 0;
    std::optional<cpu::Profile> profile;
    std::string error;                      // empty when the image loaded
};

// The format of a file: --format, else a binary with --load, else what it holds
// (sim65's "sim65" header, a HEX record), else a PRG by its .prg name; Auto when unknown.
ImageFormat DetectFormat(std::span<const uint8_t> file, std::string_view name, ImageFormat given,
                         bool load_given);

// Loads the file in the format into memory (bytes the image does not hold are left
// as they are). A binary goes to load_address. The error says what is wrong.
LoadedImage LoadImage(std::span<const uint8_t> file, ImageFormat format, uint16_t load_address,
                      std::array<uint8_t, 65536>& memory);

// The header of a sim65 program file: "sim65", version 2, CPU, stack pointer, load and reset address.
inline constexpr size_t kSim65HeaderSize = 12;

}  // namespace tvsim
