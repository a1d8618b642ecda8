// The Intel HEX file's records.
#include "asm/outputs/hex_writer.h"

#include "host/heap_budget.h"
#include "objfmt/intel_hex.h"

namespace tvx {

// What one pending record takes: its heap block and its place in the list,
// with room for the list's growth.
uint64_t HexWriter::RecordCost() { return host::HeapBlockCost(sizeof(Record)) + 3 * sizeof(void*); }

void HexWriter::Collect(uint16_t address, std::span<const uint8_t> code) {
    if (!on_) return;
    if (!current_) {
        current_ = &first_;
        first_.count = 0;
    }
    if (current_->count == 0) current_->address = address;
    // ORG, DS and segment changes move the address: the record ends there.
    if (address != static_cast<uint16_t>(current_->address + current_->count)) {
        StartRecord(address);
        if (!on_) return;
    }
    // The record and its count are held in locals: a byte store may alias
    // them, so the loop would read both again for every byte.
    Record* record = current_;
    uint16_t count = record->count;
    for (size_t i = 0; i < code.size(); ++i) {
        if (count >= kRecordBytes) {
            record->count = count;
            StartRecord(static_cast<uint16_t>(address + i));
            if (!on_) return;
            record = current_;
            count = record->count;
        }
        record->data[count++] = code[i];
    }
    record->count = count;
}

void HexWriter::StartRecord(uint16_t address) {
    Record* record = &first_;
    if (heap_.ChargeHeap(RecordCost(), false)) {
        records_.push_back(std::make_unique<Record>());
        record = records_.back().get();
    } else {
        Flush();
    }
    record->count = 0;
    record->address = address;
    current_ = record;
}

void HexWriter::Flush() {
    if (on_ && !file_) {
        file_ = files_.OpenFile(name_, true, false);
        if (!file_) on_ = false;
    }
    if (on_) {
        // The record lines are formatted straight into one block, written whenever it fills.
        char block[8192];
        size_t used = 0;
        auto write = [&](const Record& r) {
            if (r.count == 0) return;
            if (used + objfmt::kHexRecordLineMax > sizeof block) {
                file_->Write(block, used);
                used = 0;
            }
            used += objfmt::FormatHexDataRecord(block + used, r.address, {r.data.data(), r.count});
        };
        write(first_);
        for (const auto& r : records_) write(*r);
        if (used > 0) file_->Write(block, used);
    }
    heap_.GiveBack(RecordCost() * records_.size());
    records_.clear();
    first_.count = 0;
    current_ = &first_;
}

void HexWriter::Finish(uint16_t start_address, bool warn_relocatable) {
    Flush();
    if (!on_) return;
    file_->WriteText(objfmt::HexEndRecord(start_address));
    files_.CloseFile(file_, name_, warn_relocatable);
}

}  // namespace tvx
