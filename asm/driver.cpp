// The driver of TVX6502: banner, options, two passes over the source, the
// outputs and the summary, one call per phase.
#include <new>
#include <string>

#include "asm/assembler.h"
#include "host/fatal.h"
#include "host/version.h"

namespace tvx {

// Prepares a run with its heap budget.
Assembler::Assembler(host::Console& console, const RunSettings& settings)
    : console_(console),
      budget_(settings.heap_limit),
      walk_every_node_(settings.walk_every_node),
      lines_left_(settings.line_limit != 0 ? settings.line_limit : UINT64_MAX),
      files_(console),
      source_(*this, files_),
      conditions_(*this),
      errors_(source_, files_, console),
      listing_(console, files_, errors_, opts_, module_name_),
      rel_(files_),
      hex_(*this, files_),
      xref_(files_) {}

// Takes a block from the heap budget; a refused must-succeed request first
// gives up the stored source, and is fatal when nothing could be given up.
bool Assembler::ChargeHeap(uint64_t size, bool must_succeed) {
    for (;;) {
        if (budget_.Take(size)) return true;
        if (!source_.HasStream() && must_succeed) FatalError(kErrOutOfMemory);
        if (source_.ReleaseStore() != 0 && must_succeed) FatalError(kErrOutOfMemory);
        if (!must_succeed) return false;
    }
}

// The whole run; a fatal error ends it with its status.
int Assembler::Run(const std::vector<std::string>& args) {
    try {
        try {
            if (std::optional<std::string> text = host::HelpOrVersion(args, HelpText(), "tvx6502", "TVX6502 v1.85L")) {
            console_.Out(*text);
            console_.Flush();
            return 0;
        }
            bool usable = ReadCommandLine(args);
            if (!opts_.q || !usable) PrintBanner();  // -q holds the banner back; a usage error shows it
            if (!usable) Usage();
            files_.Configure(opts_.q, opts_.d);
            CreateReservedRecords();  // every reserved word is known before the first line
            OpenSource();
            FirstPass();
            BetweenPasses();  // the order of its steps matters: sizes first, then the default outputs
            SecondPass();
            FinishOutputs();
            return Summary();
        } catch (const std::bad_alloc&) {
            // The host itself ran out of memory: the same fatal error as the budget's.
            FatalError(kErrOutOfMemory);
        }
    } catch (const host::FatalExit& exit) {
        listing_.Flush();  // what was listed before the end reaches the file, as unbuffered it would
        console_.Flush();
        return exit.status();
    }
}

// Prints the banner.
void Assembler::PrintBanner() {
    console_.Out("\nTalvane Macro Assembler\n");
    console_.Out("Relocatable 65C02 cross assembler for PC-DOS 2.0  (TVX6502 v1.85L)\n");
}

// Prints a progress line ("Reading", "Starting Pass Two", "Writing") unless -q is on.
void Assembler::Progress(std::string_view text) {
    if (!opts_.q) console_.Out(text);
}

// Prints the usage text and ends the run with status 255.
void Assembler::Usage() {
    console_.Err(
        "\n"
        "Usage:\tTVX6502 [d:]filename[.ext] [options]\n\n"
        "  options:\t\t\t\tdefault:\n"
        "\t  -[n]e [d:][filename][.ext]\t\t-ne\n"
        "\t  -[n]h [d:][filename][.ext]\t\t-h <userfile>.hex\n"
        "\t  -[n]p [d:][filename][.ext]\t\t-np\n"
        "\t  -[n]r [d:][filename][.ext]\t\t-nr\n"
        "\t  -[n]s [d:][filename][.ext]\t\t-s <userfile>.sym\n"
        "\t  -[n]x [d:][filename][.ext]\t\t-nx\n"
        "\n"
        "\t  -[n]c\t\t\t\t\t-nc\n"
        "\t  -[n]l\t\t\t\t\t-nl\n"
        "\t  -[n]w\t\t\t\t\t-w\n");
    throw host::FatalExit(255);
}

// Derives every file name from the first argument and reads the options;
// false when the command line is wrong (the usage text follows).
bool Assembler::ReadCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string& first = args[0];
    main_source_name_ = BuildFileName(first, ".asm", false, "");
    DeriveFileNames(first, main_source_name_, opts_);
    module_name_ = ModuleNameOf(main_source_name_);
    std::string joined;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) joined.push_back(' ');
        joined.append(args[i]);
    }
    return ParseOptions(joined, opts_, main_source_name_);
}

// Opens the source file (fatal when it cannot be opened).
void Assembler::OpenSource() {
    source_.OpenMain(main_source_name_);
    Progress(Concat({"\nReading ", main_source_name_, "\n"}));
}

// Hands every token to the recognizer until the main file ends.
void Assembler::TokenLoop() {
    for (;;) {
        if (SymbolRecord* token = NextToken()) {
            Recognize(token);
        } else if (EndOfFile()) {
            return;
        }
    }
}

// The first pass: defines symbols and sizes and keeps a copy of the source.
void Assembler::FirstPass() {
    pass_two_ = false;
    TokenLoop();
}

// Between the passes every part starts its second pass. The layout comes
// first: its sizes and relocatability choose the default outputs.
void Assembler::BetweenPasses() {
    layout_.StartSecondPass(CurrentSegment(), location_->value);
    if (!layout_.Absolute()) DefaultRelocatableOutputs(opts_);
    StartRecognizerAgain();
    listing_.StartSecondPass();
    default_radix_ = 10;
    previous_token_ = nullptr;
    pushback_ = {};
    quote_char_ = 0;
    pass_two_ = true;
    if (!source_.Replaying() && opts_.w) {
        console_.Out("\nUnable to store input file in memory\n");
        console_.Out(Concat({"Reopening ", main_source_name_, " for second pass\n\n"}));
    }
    source_.StartSecondPass(main_source_name_);
    Progress("Starting Pass Two\n");
}

// The recognizer's state as the first line of a pass finds it: the location
// counter at 0 in ASEG, no statement begun, and no PUBLIC or EXTRN name
// claimed (the second pass claims them again, in the same order).
void Assembler::StartRecognizerAgain() {
    GiveBack(module_names_.size() * (kSetEntryCost + kModuleNameLength));
    module_names_.Clear();
    location_->value = 0;
    location_->flags = SymFixed;
    label_value_ = 0;
    label_flags_ = SymFixed;
    token_index_ = 0;
    code_.clear();
    current_node_ = FirstNode(State::Start);
}

// The second pass: the outputs are started, then the source is assembled again.
void Assembler::SecondPass() {
    if (opts_.r) rel_.Begin(opts_.object_name, module_name_, symbols_, layout_.DataSize(), layout_.CodeSize(), *location_);
    if (opts_.x && !xref_.Open(opts_.xref_name, module_name_, layout_.CodeSize(), layout_.DataSize())) opts_.x = false;
    hex_.Start(opts_.h, opts_.hex_name);
    listing_.OpenOutputs();
    TokenLoop();
}

// Finishes the outputs in their order.
void Assembler::FinishOutputs() {
    if (rel_.IsOpen()) rel_.End(symbols_, layout_.StartFlags(), layout_.StartValue(), *location_);
    if (opts_.x) xref_.Close();
    FinishListing();
    if (hex_.On()) hex_.Finish(layout_.StartValue(), opts_.w && !layout_.Absolute());
    if (opts_.s) WriteSymbolFile();
    if (opts_.d) WriteDependencyFile();  // last: its targets are the outputs written before it
}

// Prints the error total and gives the exit status: 255 after an error or
// when an output the run meant to write was not written.
int Assembler::Summary() {
    // Quiet, a run without errors ends silently.
    if (!opts_.q || errors_.Total() != 0) console_.Err(Concat({"\n", ErrorCount(errors_.Total()), "\n"}));
    console_.Flush();
    // A console listing that could not be written is an output lost too.
    if (opts_.c && console_.out_failed()) files_.MarkOutputLost();
    return errors_.Total() != 0 || errors_.Unflushed() || files_.OutputLost() ? 255 : 0;
}

// Runs TVX6502 in a fresh context.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    auto assembler = std::make_unique<Assembler>(console, settings);
    return assembler->Run(args);
}

}  // namespace tvx
