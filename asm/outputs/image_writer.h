// The binary image of -b: the bytes the HEX file holds, at their addresses from
// the lowest to the highest, gaps filled with $FF; a PRG file (its name ends in
// ".prg") puts the first address in front, low byte first.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "asm/file_access.h"
#include "asm/heap_charge.h"
#include "objfmt/memory_image.h"

namespace tvx {

class ImageWriter {
public:
    ImageWriter(HeapCharger& heap, FileAccess& files) : heap_(heap), files_(files) {}

    bool On() const { return image_ != nullptr; }
    // At the start of the second pass: whether to write the image, and its name.
    void Start(bool on, const std::string& name);
    // Places a statement's code bytes at an address, as the HEX file takes them;
    // a byte placed again over an earlier one (ORG back) replaces it, as a HEX
    // loader takes the later record.
    void Collect(uint16_t address, std::span<const uint8_t> code) {
        if (!image_) return;
        for (size_t i = 0; i < code.size(); ++i)
            image_->Place(static_cast<uint16_t>(address + i), code[i], 1, true);
    }
    // Writes the file and closes it (with the relocatable-values warning when asked).
    void Finish(bool warn_relocatable);

private:
    static constexpr uint8_t kFill = 0xFF;  // as an erased EEPROM reads

    HeapCharger& heap_;
    FileAccess& files_;
    std::string name_;
    std::unique_ptr<objfmt::MemoryImage> image_;
};

}  // namespace tvx
