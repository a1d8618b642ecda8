// The binary or PRG image of -b.
#include "asm/outputs/image_writer.h"

#include <vector>

namespace tvx {

void ImageWriter::Start(bool on, const std::string& name) {
    name_ = name;
    // When off, image_ stays null, and that null is what makes On() false and Collect and Finish
    // return at once.
    if (!on) return;
    heap_.ChargeHeap(objfmt::MemoryImage::kHeldBytes, true);
    image_ = std::make_unique<objfmt::MemoryImage>();
}

void ImageWriter::Finish(bool warn_relocatable) {
    if (!image_) return;
    std::vector<uint8_t> bytes = image_->FileBytes(kFill, objfmt::IsPrgName(name_));
    // bytes already holds the file's contents, so the image and its heap charge, the same amount
    // Start took, are released before the file is opened, even if opening then fails.
    image_.reset();
    heap_.GiveBack(objfmt::MemoryImage::kHeldBytes);
    std::unique_ptr<host::File> file = files_.OpenFile(name_, true, false);
    if (!file) return;
    file->Write(bytes.data(), bytes.size());
    files_.CloseFile(file, name_, warn_relocatable);
}

}  // namespace tvx
