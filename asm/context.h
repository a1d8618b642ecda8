// The assembler's run context: every piece of state of one run of TVX6502
// lives in one Assembler object, so that many runs can share a process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "asm/assembler.h"
#include "asm/input/conditions.h"
#include "asm/symbols/module_names.h"
#include "asm/error_report.h"
#include "asm/heap_charge.h"
#include "asm/input/include_search.h"
#include "asm/recognizer/instruction_encoder.h"
#include "asm/input/lexer.h"
#include "asm/input/macro_expansion.h"
#include "asm/input/macro_store.h"
#include "asm/options.h"
#include "asm/program_layout.h"
#include "asm/recognizer/recognizer.h"
#include "asm/run_budget.h"
#include "asm/file_access.h"
#include "asm/input/source_input.h"
#include "asm/symbols/symbol_table.h"
#include "host/console.h"

namespace tvx {

class DependencyRule;
class HexWriter;
class ImageWriter;
class LineErrors;
class Listing;
class RelWriter;
class XrefWriter;

inline constexpr uint64_t kSetEntryCost = 32;  // budget of one entry of a hash set or map of records

// The run's state: its options, names, budget and parts. The routines of the
// recognizer and the phases of the driver are free functions that take it, or
// the parts of it they read. The writers of the outputs are held by pointer, so
// that only the files that use one see its header (driver.cpp makes them).
struct Assembler {
    Assembler(host::Console& console, const RunSettings& settings);
    ~Assembler();

    host::Console& console_;
    RunBudget budget_;    // the parts charge what they allocate to it
    bool walk_every_node_ = false;
    uint64_t lines_left_ = 0;  // lines the run may still read (RunSettings::line_limit)
    OptionSwitches opts_;  // set once by the command line, read as const from then on
    OutputPlan plan_;      // the files to write, planned between the passes
    bool pass_two_ = false;
    std::string module_name_;
    std::string main_source_name_;
    bool symbol_list_charged_ = false;
    uint64_t code_charged_ = 0;  // the most code bytes of one statement charged to the budget

    FileAccess files_;
    IncludeSearch includes_{budget_, files_};  // where the first pass found each INCLUDE file
    std::unique_ptr<DependencyRule> dependencies_;  // -d: the INCLUDE files read, each once, in order
    SourceInput source_;
    Conditions conditions_;

    // symbols
    SymbolTable symbols_;
    SymbolRecord* location_ = nullptr;

    Lexer lexer_;  // with the number token, the token of every number and string character

    // the recognizer's engine
    Recognizer engine_;

    // directives
    ProgramLayout layout_;
    std::string include_name_;
    std::string include_loop_;  // the names of an INCLUDE loop, the argument of its error
    ModuleNames module_names_;  // cut PUBLIC and EXTRN names of this pass and their records
    // The operands of the dotted directives read so far on their line.
    struct DotOperands {
        uint32_t align = 0;  // the boundary of .ALIGN; 0 after an error in it
        enum class Assertion : uint8_t { Holds, Fails, LinkTime } assertion = Assertion::Holds;
        std::string message;  // the message of .ASSERT, which lives until the line is listed
        uint32_t offset = 0, length = 0;  // of .INCBIN
        std::string file;                 // the .INCBIN file of an error, which lives until the line is listed
        bool bad = false;                 // an .INCBIN operand was in error
    } dot_;

    // the instruction being encoded, and the CPU profile
    InstructionEncoder encoder_;

    // errors
    std::unique_ptr<LineErrors> errors_;
    ErrorReport report_;  // the errors and warnings of the recognizer and the lexer

    std::unique_ptr<Listing> listing_;

    // macro state
    uint16_t definition_depth_ = 0;       // DefinitionDepth
    bool macro_definition_line_ = false;  // this line is a MACRO or REPT line: its name is no label
    MacroStore macro_store_{budget_};
    Expansions expansions_{macro_store_, budget_};
    std::unordered_set<const SymbolRecord*> macros_met_;  // macros whose definition line the second pass met

    // the outputs of the second pass besides the listing
    std::unique_ptr<RelWriter> rel_;
    std::unique_ptr<HexWriter> hex_;
    std::unique_ptr<ImageWriter> image_;  // -b
    std::unique_ptr<XrefWriter> xref_;
};

// The segment the location counter is in (directives.cpp).
Segment CurrentSegment(const Assembler& run);

}  // namespace tvx
