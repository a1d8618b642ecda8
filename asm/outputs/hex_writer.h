// The Intel HEX file: the statement bytes of the second pass collect in a list
// of records of up to 32 bytes, which are written at the end, or early when
// memory runs short (the file comes out the same either way).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "asm/file_access.h"
#include "asm/heap_charge.h"

namespace tvx {

class HexWriter {
public:
    HexWriter(HeapCharger& heap, FileAccess& files) : heap_(heap), files_(files) {}

    // Whether the run writes a HEX file (off as well once its file could not be created).
    bool On() const { return on_; }
    // At the start of the second pass: whether to write the file, and its name.
    void Start(bool on, const std::string& name) {
        on_ = on;
        name_ = name;
    }
    // What one record costs the heap budget, and whether the file was created (by a flush) yet.
    static uint64_t RecordCost();
    bool FileCreated() const { return file_ != nullptr; }
    // Collects a statement's code bytes placed at an address.
    void Collect(uint16_t address, std::span<const uint8_t> code);
    // Writes the pending records and the end record with the start address, and
    // closes the file (with the relocatable-values warning when asked).
    void Finish(uint16_t start_address, bool warn_relocatable);

private:
    static constexpr uint16_t kRecordBytes = 32;
    struct Record {
        uint16_t count = 0;    // data bytes held, 0 to kRecordBytes
        uint16_t address = 0;  // load address of the first byte
        std::array<uint8_t, kRecordBytes> data{};
    };
    // Appends a new empty record at an address; when no memory is left, the
    // pending records are written first and the first record is used again.
    void StartRecord(uint16_t address);
    // Writes every pending record with data (opening the file the first time)
    // and frees the allocated records.
    void Flush();

    HeapCharger& heap_;
    FileAccess& files_;
    bool on_ = false;
    std::string name_;
    Record first_;                                  // the first record, always there
    std::vector<std::unique_ptr<Record>> records_;  // the allocated ones, in list order after it
    Record* current_ = nullptr;                     // last record of the list; none before the first statement
    std::unique_ptr<host::File> file_;
};

}  // namespace tvx
