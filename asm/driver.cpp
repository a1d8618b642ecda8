// The driver of TVX6502: banner, options, two passes over the source, the
// outputs and the summary, one call per phase.
#include <new>
#include <string>

#include "asm/context.h"
#include "asm/input/line_reader.h"
#include "asm/recognizer/direct_path.h"
#include "asm/recognizer/statement.h"
#include "asm/outputs/listing_tables.h"
#include "asm/outputs/symbol_file.h"
#include "asm/symbols/symbol_records.h"
#include "asm/outputs/dependency_file.h"
#include "asm/outputs/hex_writer.h"
#include "asm/outputs/image_writer.h"
#include "asm/outputs/line_errors.h"
#include "asm/outputs/listing.h"
#include "asm/outputs/rel_writer.h"
#include "asm/outputs/xref_writer.h"
#include "asm/text_format.h"
#include "host/fatal.h"
#include "host/run_shell.h"

namespace tvx {

// Prepares a run with its heap budget.
Assembler::Assembler(host::Console& console, const RunSettings& settings)
    : console_(console),
      budget_(settings.heap_limit, source_, report_),
      walk_every_node_(settings.walk_every_node),
      lines_left_(settings.line_limit != 0 ? settings.line_limit : UINT64_MAX),
      files_(console),
      dependencies_(std::make_unique<DependencyRule>(budget_)),
      source_(budget_, files_),
      conditions_(budget_),
      errors_(std::make_unique<LineErrors>(source_, files_, console)),
      report_(*errors_, lexer_, console),
      listing_(std::make_unique<Listing>(console, files_, *errors_)),
      rel_(std::make_unique<RelWriter>(files_, budget_)),
      hex_(std::make_unique<HexWriter>(budget_, files_)),
      image_(std::make_unique<ImageWriter>(budget_, files_)),
      xref_(std::make_unique<XrefWriter>(files_)) {}

Assembler::~Assembler() = default;

namespace {

// Hands every token to the recognizer until the main file ends. A statement
// that starts with no definition open, on a line that is assembled, goes to
// the direct path, which takes it whole or hands it to the walk; with
// walk_every_node every statement takes the walk.
void TokenLoop(Assembler& a) {
    Statement statement{a.engine_, a};
    RunLexerHost host{a};
    const LexerInput input{a.source_, a.symbols_, host};
    const bool direct = !a.walk_every_node_ && DirectPathRowsHold();
    const uint16_t start = FirstNode(State::Start);
    DirectPath path(statement, input);
    for (;;) {
        if (SymbolRecord* token = a.lexer_.NextToken(input)) {
            if (direct && a.engine_.token_index == 0 && a.engine_.current_node == start && a.definition_depth_ == 0 &&
                a.conditions_.Assembling() && !a.lexer_.CollectingMacro()) {
                if (path.Take(token)) continue;
                if (EndOfFile(a)) return;
                continue;
            }
            Recognize(statement, token);
        } else if (EndOfFile(a)) {
            return;
        }
    }
}

// The recognizer's state as the first line of a pass finds it: the location
// counter at 0 in ASEG, no statement begun, and no PUBLIC or EXTRN name
// claimed (the second pass claims them again, in the same order).
void StartRecognizerAgain(Assembler& a) {
    a.budget_.GiveBack(a.module_names_.size() * (kSetEntryCost + kModuleNameLength));
    a.module_names_.Clear();
    a.location_->value = 0;
    a.location_->flags = SymFixed;
    Recognizer& engine = a.engine_;
    engine.label_value = 0;
    engine.label_flags = SymFixed;
    engine.token_index = 0;
    engine.code.clear();
    engine.current_node = FirstNode(State::Start);
}

// Prints the banner.
void PrintBanner(host::Console& console) {
    console.Out("\nTalvane Macro Assembler\n");
    console.Out("Relocatable 65C02 cross assembler for PC-DOS 2.0  (TVX6502 v1.85L)\n");
}

// Prints a progress line ("Reading", "Starting Pass Two") unless -q is on.
void Progress(Assembler& a, std::string_view text) {
    if (!a.opts_.quiet) a.console_.Out(text);
}

// Prints the usage text and ends the run with status 255.
[[noreturn]] void Usage(host::Console& console) {
    console.Err(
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
bool ReadCommandLine(Assembler& a, const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string& first = args[0];
    a.main_source_name_ = BuildFileName(first, ".asm", false, "");
    DeriveFileNames(first, a.main_source_name_, a.opts_);
    a.module_name_ = ModuleNameOf(a.main_source_name_);
    a.listing_->SetModuleName(a.module_name_);
    std::string joined;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) joined.push_back(' ');
        joined.append(args[i]);
    }
    return ParseOptions(joined, a.opts_, a.main_source_name_);
}

// Opens the source file (fatal when it cannot be opened).
void OpenSource(Assembler& a) {
    a.source_.OpenMain(a.main_source_name_);
    Progress(a, Concat({"\nReading ", a.main_source_name_, "\n"}));
}

// The first pass: defines symbols and sizes and keeps a copy of the source.
void FirstPass(Assembler& a) {
    a.pass_two_ = false;
    a.encoder_.profile = a.opts_.profile;
    TokenLoop(a);
}

// Between the passes every part starts its second pass. The layout comes
// first: its sizes and relocatability choose the default outputs.
void BetweenPasses(Assembler& a) {
    a.layout_.StartSecondPass(CurrentSegment(a), a.location_->value);
    a.plan_ = PlanOutputs(a.opts_, a.layout_.Absolute());
    StartRecognizerAgain(a);
    a.encoder_.profile = a.opts_.profile;  // the second pass meets the .CPU lines again
    a.listing_->StartSecondPass();
    a.lexer_.StartSecondPass();
    a.pass_two_ = true;
    a.report_.StartSecondPass(a.opts_.warnings);
    if (!a.source_.Replaying() && a.opts_.warnings) {
        a.console_.Out("\nUnable to store input file in memory\n");
        a.console_.Out(Concat({"Reopening ", a.main_source_name_, " for second pass\n\n"}));
    }
    a.source_.StartSecondPass(a.main_source_name_);
    Progress(a, "Starting Pass Two\n");
}

// ---- the outputs of the second pass. Each is opened from the plan (or from
// the options, for the listing and the error file) before the pass and
// finished after it; a file that could not be created leaves its writer off,
// and finishing it does nothing.

void OpenRel(Assembler& a) {
    if (a.plan_.rel)
        a.rel_->Begin(a.opts_.object_name, a.module_name_, a.symbols_, a.layout_.DataSize(), a.layout_.CodeSize(),
                     *a.location_);
}
void FinishRel(Assembler& a) {
    if (a.rel_->IsOpen()) a.rel_->End(a.symbols_, a.layout_.StartFlags(), a.layout_.StartValue(), *a.location_);
}

void OpenXref(Assembler& a) {
    if (a.plan_.xref) a.xref_->Open(a.opts_.xref_name, a.module_name_, a.layout_.CodeSize(), a.layout_.DataSize());
}
void FinishXref(Assembler& a) {
    if (a.xref_->IsOpen()) a.xref_->Close();
}

void OpenListing(Assembler& a) { a.listing_->OpenOutputs(ListingOptionsOf(a.opts_)); }
void FinishListingAndErrors(Assembler& a) {
    FinishListing(a);
    // An error file of an earlier run must not pass for this run's; a name typed after -e may be any file.
    const OptionSwitches& opts = a.opts_;
    if (opts.error_file && a.errors_->Total() == 0 && !a.errors_->StreamTried() &&
        opts.error_name == opts.derived_error_name)
        a.files_.RemoveStaleFile(opts.error_name);
}

void OpenHex(Assembler& a) { a.hex_->Start(a.plan_.hex, a.opts_.hex_name); }
void FinishHex(Assembler& a) {
    if (a.hex_->On()) a.hex_->Finish(a.layout_.StartValue(), a.opts_.warnings && !a.layout_.Absolute());
}

void OpenImage(Assembler& a) { a.image_->Start(a.plan_.image, a.opts_.image_name); }
void FinishImage(Assembler& a) { a.image_->Finish(a.opts_.warnings && !a.layout_.Absolute()); }

void OpenNothing(Assembler&) {}  // written whole when finished
void FinishSymbolFile(Assembler& a) {
    if (a.plan_.symbol) WriteSymbolFile(a);
}
void FinishMakeRule(Assembler& a) {
    if (a.plan_.make_rule)
        a.dependencies_->Write(a.files_, a.opts_.dependency_name, a.main_source_name_,
                              a.errors_->Total() != 0 || a.errors_->Unflushed() || a.files_.OutputLost());
}

struct OutputSteps {
    void (*open)(Assembler&);
    void (*finish)(Assembler&);
};

// The outputs in the order in which they are opened and finished. The HEX
// file is written only when it is finished, so it may stand after the
// listing. The make rule is last: its targets are the outputs written before it.
constexpr OutputSteps kOutputs[] = {
    {OpenRel, FinishRel},
    {OpenXref, FinishXref},
    {OpenListing, FinishListingAndErrors},
    {OpenHex, FinishHex},
    {OpenImage, FinishImage},
    {OpenNothing, FinishSymbolFile},
    {OpenNothing, FinishMakeRule},
};

// The second pass: the outputs are opened, then the source is assembled again.
void SecondPass(Assembler& a) {
    for (const OutputSteps& output : kOutputs) output.open(a);
    TokenLoop(a);
}

// Finishes the outputs in their order.
void FinishOutputs(Assembler& a) {
    for (const OutputSteps& output : kOutputs) output.finish(a);
}

// Prints the error total and gives the exit status: 255 after an error or
// when an output the run meant to write was not written.
int Summary(Assembler& a) {
    // Quiet, a run without errors ends silently.
    if (!a.opts_.quiet || a.errors_->Total() != 0) a.console_.Err(Concat({"\n", ErrorCount(a.errors_->Total()), "\n"}));
    a.console_.Flush();
    // A console listing that could not be written is an output lost too.
    if (a.opts_.console_listing && a.console_.out_failed()) a.files_.MarkOutputLost();
    return a.errors_->Total() != 0 || a.errors_->Unflushed() || a.files_.OutputLost() ? 255 : 0;
}

// The whole run, one call per phase; a fatal error ends it with its status.
int RunPhases(Assembler& a, const std::vector<std::string>& args) {
    bool usable = ReadCommandLine(a, args);
    if (!a.opts_.quiet || !usable) PrintBanner(a.console_);  // -q holds the banner back; a usage error shows it
    if (!usable) Usage(a.console_);
    a.files_.Configure(a.opts_.quiet, a.opts_.make_rule);
    CreateReservedRecords(a);  // every reserved word is known before the first line
    OpenSource(a);
    FirstPass(a);
    BetweenPasses(a);  // the order of its steps matters: sizes first, then the default outputs
    SecondPass(a);
    FinishOutputs(a);
    return Summary(a);
}

}  // namespace

// Runs TVX6502 in a fresh context, in the kit's run shell.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    auto assembler = std::make_unique<Assembler>(console, settings);
    Assembler& a = *assembler;
    const host::ProgramTexts texts{"tvx6502", "TVX6502 v1.85L", HelpText()};
    return host::RunProgram(console, args, &texts,
                            {.run = [&] { return RunPhases(a, args); },
                             // The same fatal error as the budget's.
                             .out_of_memory = [&]() -> int { a.report_.Fatal(kErrOutOfMemory); },
                             // What was listed before the end reaches the file, as unbuffered it would.
                             .fatal_end = [&] { a.listing_->Flush(); }});
}

}  // namespace tvx
