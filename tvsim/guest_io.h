// What the simulated program reads and writes on the host: its standard input,
// output and error, and the files it opens through sim65's hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "host/run_files.h"

namespace tvsim {

class GuestIo {
public:
    // The input is the given text when there is one, else the process's standard input.
    GuestIo(host::Console& console, host::RunFiles& run_files, host::HeapBudget& heap, const std::string* input,
            bool host_files = true)
        : console_(console), run_files_(run_files), heap_(heap), input_text_(input), host_files_(host_files) {}

    // Standard input: up to n bytes, how many were read (0 at its end).
    size_t ReadInput(uint8_t* bytes, size_t n);
    // The program's bytes on standard output and standard error, as they are.
    void WriteOutput(std::string_view bytes) { console_.OutRaw(bytes); }
    void WriteError(std::string_view bytes);

    // The flags of sim65's open hook (cc65's fcntl.h).
    static constexpr unsigned kReadOnly = 1, kWriteOnly = 2, kCreate = 0x10, kTruncate = 0x20, kAppend = 0x40,
                              kExclusive = 0x80;
    // A file descriptor for the program (3 on), or -1. Files are read, or written
    // new (create and truncate); appending and reading and writing one file are
    // refused, and so is a name that meets the run's own files (image, labels, trace).
    int Open(const std::string& name, unsigned flags);
    // 0, or -1 for a descriptor that is not open or an output that could not be completed.
    int Close(int fd);
    // Bytes read or written, or -1. Descriptors 0, 1 and 2 are the standard streams.
    long Read(int fd, uint8_t* bytes, size_t n);
    long Write(int fd, const uint8_t* bytes, size_t n);
    // Completes every output the program left open; the names of those that failed.
    std::vector<std::string> CloseAll();

    static constexpr size_t kMaxFiles = 64;

private:
    struct GuestFile {
        std::string name;
        std::unique_ptr<host::File> file;
        bool output = false;
    };
    GuestFile* FileOf(int fd);

    host::Console& console_;
    host::RunFiles& run_files_;
    host::HeapBudget& heap_;
    const std::string* input_text_;
    bool host_files_;
    size_t input_pos_ = 0;
    std::unique_ptr<host::File> input_;
    bool input_opened_ = false;
    std::vector<GuestFile> files_;  // descriptor 3 + index; closed ones have no file
};

}  // namespace tvsim
