// The assembler's run context: every piece of state of one run of TVX6502
// lives in one Assembler object, so that many runs can share a process.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "asm/assembler.h"
#include "asm/input/conditions.h"
#include "asm/outputs/dependency_file.h"
#include "asm/recognizer/directives.h"
#include "asm/error_tables.h"
#include "asm/symbols/module_names.h"
#include "asm/heap_charge.h"
#include "asm/outputs/hex_writer.h"
#include "asm/outputs/image_writer.h"
#include "asm/input/include_search.h"
#include "asm/recognizer/instruction_encoder.h"
#include "asm/input/lexer.h"
#include "asm/outputs/line_errors.h"
#include "asm/outputs/listing.h"
#include "asm/input/macro_expansion.h"
#include "asm/input/macro_store.h"
#include "asm/options.h"
#include "asm/program_layout.h"
#include "asm/recognizer/recognizer.h"
#include "asm/file_access.h"
#include "asm/input/source_input.h"
#include "asm/outputs/rel_writer.h"
#include "asm/symbols/reserved_words.h"
#include "asm/symbols/symbol_table.h"
#include "asm/recognizer/syntax_network.h"
#include "asm/text_format.h"
#include "asm/outputs/xref_writer.h"
#include "host/console.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "host/run_files.h"

namespace tvx {

inline constexpr uint64_t kSetEntryCost = 32;  // budget of one entry of a hash set or map of records

class Assembler final : public HeapCharger, public LexerHost {
public:
    Assembler(host::Console& console, const RunSettings& settings);

    // ---- driver.cpp: the run's phases are free functions there; this loop is the recognizer's engine
    void TokenLoop();
    void StartRecognizerAgain();

    // ---- include_search.cpp: the INCLUDE directive's file
    void PushInclude(const std::string& typed);

    // ---- the heap budget (driver.cpp)
    bool ChargeHeap(uint64_t size, bool must_succeed) override;
    void GiveBack(uint64_t size) override { budget_.Give(size); }

    // ---- errors.cpp
    void ReportError(unsigned number, std::string_view argument = {}) override;
    // Reports an error with its caret at a column of the line (a character the lexer did not read).
    void ReportErrorAt(unsigned number, size_t column, std::string_view argument = {});
    void ReportDescriptorError(Descriptor d);
    [[noreturn]] void FatalError(unsigned number);
    void ReportWarning(unsigned number, std::string_view argument = {});

    // ---- the listing (listing.h) and its end (listing_tables.cpp)
    // What the listing shows of the statement that ends.
    ListedLine ListedStatement() const {
        return ListedLine{static_cast<uint16_t>(engine_.label_value), engine_.label_flags,
                          source_.macro_line           ? LineOrigin::Macro
                          : source_.LineFromInclude() ? LineOrigin::Include
                                                       : LineOrigin::Source,
                          engine_.code, source_.Text(),
                          engine_.page_eject};
    }

    // ---- line_reader.cpp and symbol_records.cpp: what the lexer asks of the run
    int ReadLine() override;
    bool EndOfFile();
    SymbolRecord* CreateSymbol(std::string_view text) override;
    bool SecondPass() const override { return pass_two_; }
    SymbolRecord* NewSymbolRecord(std::string_view name, ReservedId id, uint32_t value, uint16_t flags);
    void CreateReservedRecords();

    // ---- statement.cpp
    // Makes a token the current token and the previous token of the lexer.
    void MakeCurrent(SymbolRecord* t) {
        engine_.current_token = t;
        lexer_.SetPrevious(t);
    }

    // ---- object_emit.cpp
    void EmitByte(uint16_t value, uint16_t flags, SymbolRecord* symbol);
    void EmitWord(uint16_t value, uint16_t flags, SymbolRecord* symbol);
    void EmitLocationCounter();
    void AppendCode(uint8_t b);
    // Charges the statement's code bytes to the budget when they may grow past what was charged.
    void ReserveCode(size_t more);
    void RecordXref(SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition);

    // ---- directives.cpp
    Segment CurrentSegment() const;

    // ---- macros.cpp: the expansions' start and end, which the line reader also makes
    bool ExpansionActive() const { return expansions_.Active(); }
    bool NextExpansionLine();
    void PushExpansion(const SymbolRecord* macro);
    void EndExpansion(bool forced);
    void CloseOpenDefinition();
    void SetDefinitionDepth(uint16_t depth);


    // ---- state (public so that tests and the phases can reach it)
    host::Console& console_;
    host::HeapBudget budget_;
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
    IncludeSearch includes_{*this, files_};  // where the first pass found each INCLUDE file
    DependencyRule dependencies_{*this};      // -d: the INCLUDE files read, each once, in order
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
    LineErrors errors_;

    Listing listing_;

    // macro state
    uint16_t definition_depth_ = 0;       // DefinitionDepth
    bool macro_definition_line_ = false;  // this line is a MACRO or REPT line: its name is no label
    MacroStore macro_store_{*this};
    Expansions expansions_{macro_store_, *this};
    std::unordered_set<const SymbolRecord*> macros_met_;  // macros whose definition line the second pass met

    // the outputs of the second pass besides the listing
    RelWriter rel_;
    HexWriter hex_;
    ImageWriter image_{*this, files_};  // -b
    XrefWriter xref_;
};

}  // namespace tvx
