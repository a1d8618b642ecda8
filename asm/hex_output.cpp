// The Intel HEX file: the statement bytes of the second pass collect in a
// list of records of up to 32 bytes, which are written at the end, or early
// when memory runs short (the file comes out the same either way).
#include "asm/assembler.h"
#include "objfmt/intel_hex.h"

namespace tvx {

// Collects the statement's code bytes into HEX records (statement end, second pass).
void Assembler::CollectHexBytes() {
    if (!opts_.h) return;
    const uint16_t a = static_cast<uint16_t>(location_->value);
    if (!hex_current_) {
        hex_current_ = &hex_static_;
        hex_static_.count = 0;
    }
    if (hex_current_->count == 0) hex_current_->address = a;
    // ORG, DS and segment changes move the address: the record ends there.
    if (a != static_cast<uint16_t>(hex_current_->address + hex_current_->count)) {
        StartHexRecord(a);
        if (!opts_.h) return;
    }
    for (size_t i = 0; i < code_.size(); ++i) {
        if (hex_current_->count >= kHexRecordBytes) {
            StartHexRecord(static_cast<uint16_t>(a + i));
            if (!opts_.h) return;
        }
        hex_current_->data[hex_current_->count++] = code_[i];
    }
}

// Appends a new empty record at an address; when no memory is left, the
// pending records are written first and the static record is used again.
void Assembler::StartHexRecord(uint16_t address) {
    HexRecord* record = &hex_static_;
    if (ChargeHeap(sizeof(HexRecord), false)) {
        hex_records_.push_back(std::make_unique<HexRecord>());
        record = hex_records_.back().get();
    } else {
        FlushHex();
    }
    record->count = 0;
    record->address = address;
    hex_current_ = record;
}

// Writes every pending record with data (opening the file the first time)
// and frees the allocated records.
void Assembler::FlushHex() {
    if (opts_.h && !hex_file_) {
        hex_file_ = files_.OpenFile(opts_.hex_name, true, false);
        if (!hex_file_) opts_.h = false;
    }
    if (opts_.h) {
        auto write = [this](const HexRecord& r) {
            if (r.count > 0) hex_file_->WriteText(objfmt::HexDataRecord(r.address, {r.data.data(), r.count}));
        };
        write(hex_static_);
        for (const auto& r : hex_records_) write(*r);
    }
    budget_.Give(sizeof(HexRecord) * hex_records_.size());
    hex_records_.clear();
    hex_static_.count = 0;
    hex_current_ = &hex_static_;
}

// Writes the pending records and the end record with the start address, and
// closes the file (with the relocatable-values warning under -w).
void Assembler::FinishHex() {
    FlushHex();
    if (!opts_.h) return;
    hex_file_->WriteText(objfmt::HexEndRecord(start_value_));
    files_.CloseFile(hex_file_, opts_.hex_name, opts_.w && !program_is_absolute_);
}

}  // namespace tvx
