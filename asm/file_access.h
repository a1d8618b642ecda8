// Opening and closing the files of one run with the run's messages. The run's
// registry of files keeps every output from replacing an input or another output.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "host/run_files.h"

namespace tvx {

class FileAccess {
public:
    explicit FileAccess(host::Console& console) : console_(console) {}

    // Opens a file for reading or creates one for writing, with the messages of
    // a failure; a fatal failure ends the run with status 255, any other gives
    // null. An output that cannot be created shows the host's reason and counts
    // as lost. The printer is written without the "Writing" line.
    std::unique_ptr<host::File> OpenFile(std::string_view name, bool write, bool fatal, bool printer = false);
    // Closes a file, which puts an output in place; reports a failed close (a
    // failed write shows here too, and the output is then not kept) and, when
    // asked, that the output holds relocatable values. False when the close failed.
    bool CloseFile(std::unique_ptr<host::File>& file, std::string_view name, bool warn_relocatable);
    // An output the run does not create after all, with the reason, as one that
    // cannot be created: the "Cannot open" lines, and the output counts as lost.
    void RefuseOutput(std::string_view name, std::string_view reason);
    // Gives up an output that cannot be made right, with the reason, so that no
    // file is left under its name; the output counts as lost.
    void AbandonFile(std::unique_ptr<host::File>& file, std::string_view name, std::string_view reason);

    // -q holds back the "Writing" lines; -d keeps the names of the outputs written.
    void Configure(bool quiet, bool record_outputs) {
        quiet_ = quiet;
        record_outputs_ = record_outputs;
    }
    // The outputs written so far (devices are left out, and so are outputs
    // whose write failed), when recorded.
    std::vector<std::string> TakeOutputsWritten() { return std::move(outputs_written_); }
    // Removes a regular file left under an output's name by an earlier run,
    // unless it is a file of this run.
    void RemoveStaleFile(std::string_view name);
    // Remembers a file the run reads, so that no output replaces it.
    void NoteInput(const host::File& file) { registry_.AddInput(file); }

    // Whether an output the run meant to write was not written.
    bool OutputLost() const { return output_lost_; }
    void MarkOutputLost() { output_lost_ = true; }

private:
    // An output whose write failed is not among the outputs written.
    void Unwritten(std::string_view name);

    host::Console& console_;
    host::RunFiles registry_;  // every file read and written
    bool output_lost_ = false;
    bool quiet_ = false, record_outputs_ = false;
    std::vector<std::string> outputs_written_;
};

}  // namespace tvx
