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

#include "asm/conditions.h"
#include "asm/dependency_file.h"
#include "asm/directives.h"
#include "asm/error_tables.h"
#include "asm/module_names.h"
#include "asm/heap_charge.h"
#include "asm/hex_writer.h"
#include "asm/include_search.h"
#include "asm/lexer.h"
#include "asm/line_errors.h"
#include "asm/listing.h"
#include "asm/macro_expansion.h"
#include "asm/macro_store.h"
#include "asm/options.h"
#include "asm/program_layout.h"
#include "asm/file_access.h"
#include "asm/source_input.h"
#include "asm/rel_writer.h"
#include "asm/reserved_words.h"
#include "asm/symbol_table.h"
#include "asm/syntax_network.h"
#include "asm/text_format.h"
#include "asm/xref_writer.h"
#include "host/console.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "host/run_files.h"

namespace tvx {

inline constexpr size_t kTokenStackSize = 132;
inline constexpr size_t kCodeBufferSize = 132;
inline constexpr uint64_t kSetEntryCost = 32;  // budget of one entry of a hash set or map of records

// One TokenStack entry: a token (null for a call marker) with copies of its
// flags and value taken when it arrived.
struct StackEntry {
    SymbolRecord* token = nullptr;
    uint16_t flags = 0;
    int32_t value = 0;
};

// Settings of a run that are not on the command line.
struct RunSettings : host::RunLimits {
    // Tries every alternative of the syntax network in table order, as the plain
    // network does, instead of stepping over those that decline the token at once;
    // the outputs must be the same either way, which the tests check.
    bool walk_every_node = false;
    // The most lines one run reads, source and expanded lines of both passes
    // together, before it ends with the out-of-memory error as a spent heap budget
    // ends it; 0 (every ordinary run) for no limit. The fuzz targets set it: a
    // large repeat count, or a macro calling itself until the budget is spent,
    // asks for millions of lines, and those should end in a fraction of a second.
    uint64_t line_limit = 0;
};

// Runs TVX6502 with the arguments after the program name; returns the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings = {});

// Buffers that CollectString fills.
enum class TextBuffer : int32_t { None = 0, Title, Subtitle, Module, Include };

class Assembler final : public HeapCharger {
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
    void ReportError(unsigned number, std::string_view argument = {});
    void ReportErrorAtScan(unsigned number, std::string_view argument = {});
    void ReportDescriptorError(Descriptor d);
    [[noreturn]] void FatalError(unsigned number);
    void ReportWarning(unsigned number, std::string_view argument = {});

    // ---- the listing (listing.h) and its end (listing_tables.cpp)
    // What the listing shows of the statement that ends.
    ListedLine ListedStatement() const {
        return ListedLine{static_cast<uint16_t>(label_value_), label_flags_,
                          source_.macro_line           ? LineOrigin::Macro
                          : source_.LineFromInclude() ? LineOrigin::Include
                                                       : LineOrigin::Source,
                          code_, std::string_view(source_.line.data(), strnlen(source_.line.data(), kLineBufferSize)),
                          page_eject_};
    }

    // ---- lexer.cpp
    // The next character of the current line, reading a new line after a newline; -1 at the end of the file.
    int NextChar() {
        if (source_.AtLineEnd() && ReadLine() < 0) return -1;
        return source_.TakeChar();
    }
    int ReadLine();
    bool EndOfFile();
    SymbolRecord* CreateSymbol(std::string_view text);
    SymbolRecord* NewSymbolRecord(std::string_view name, ReservedId id, uint32_t value, uint16_t flags);
    SymbolRecord* NextToken();
    SymbolRecord* ScanName();
    SymbolRecord* ScanNumber(int first);
    SymbolRecord* ScanOperator(int first);
    SymbolRecord* ApplyContext(SymbolRecord* t);
    void PushBack(SymbolRecord* token, int32_t value, uint16_t flags);
    void CreateReservedRecords();

    // ---- statement.cpp
    void Recognize(SymbolRecord* token);
    bool EndSingleValue();
    void StartSingleValue(State callee);
    void EndStatement();
    void DefineLabel(SymbolRecord* label, uint16_t first_flags);
    // The entry at an index, growing the stack when a statement needs more room.
    StackEntry& Entry(size_t index) {
        if (index >= stack_.size()) [[unlikely]]
            stack_.resize(index + 1);
        return stack_[index];
    }
    void StoreEntry(size_t index, StackEntry e) { Entry(index) = e; }
    // The stack entry a token gets when it arrives: its flags and value (0 for an external).
    StackEntry EntryOf(SymbolRecord* t) const {
        return StackEntry{t, t->flags, (t->flags & SymExternal) ? 0 : t->value};
    }
    // Makes a token the current token and the previous token of the lexer.
    void MakeCurrent(SymbolRecord* t) {
        current_token_ = t;
        lexer_.previous_token = t;
    }
    // Whether a token is the reserved record of an identity.
    static bool IsToken(const SymbolRecord* t, ReservedId id) { return t && t->id == id && id != ReservedId::None; }
    // primitives
    Outcome MatchName(int32_t);
    Outcome MatchToken(int32_t token);
    Outcome ExpectToken(int32_t token);
    Outcome Skip(int32_t token);
    Outcome CallNet(int32_t);
    Outcome ReturnNet(int32_t);
    Outcome ErrorNode(int32_t descriptor);
    Outcome MatchAndMarkUse(int32_t token);
    Outcome StringDelimiter(int32_t mode);
    Outcome CollectString(int32_t buffer);

    // ---- expressions.cpp
    Outcome AllowRelocHighLow(int32_t);
    Outcome ExprOperandRoutine(int32_t);
    Outcome ExprUnary(int32_t);
    Outcome ExprBinary(int32_t);
    Outcome ExprClose(int32_t);
    Outcome ExprEnd(int32_t);
    Outcome ExprHighLow(int32_t);
    void ApplyOperator(size_t index);
    size_t ReduceOperators();
    bool IsValue(const StackEntry& e) const { return !(e.flags & SymReserved); }
    bool IsOperator(const StackEntry& e) const;
    bool IsBinaryOperator(const StackEntry& e) const;
    bool IsUnaryOperator(const StackEntry& e) const;
    StackEntry LocationEntry() const;
    void InsertBelowCurrent(const StackEntry& e);
    void SyncNumberToken(const StackEntry& e);

    // ---- instructions.cpp
    Outcome SelectInstruction(int32_t group);
    Outcome ModifyOnToken(int32_t packed);
    Outcome ExpectModify(int32_t packed);
    Outcome MatchIndex(int32_t packed);
    Outcome SaveOperand(int32_t mode);
    Outcome EmitInstruction(int32_t);
    Outcome RequireZeroPage(int32_t);
    Outcome EmitImmediate(int32_t);
    Outcome Accumulator(int32_t);
    Outcome BranchTarget(int32_t length);
    Outcome BitNumber(int32_t);
    Outcome ZeroPageAddress(int32_t);
    void ModifyWord(int32_t packed);
    bool PassesForcedZeroPage(const StackEntry& e) const;
    bool KnownInThisPass(uint16_t flags) const;

    // ---- object_emit.cpp
    void EmitByte(uint16_t value, uint16_t flags, SymbolRecord* symbol);
    void EmitWord(uint16_t value, uint16_t flags, SymbolRecord* symbol);
    void EmitLocationCounter();
    void AppendCode(uint8_t b);
    void RecordXref(SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition);

    // ---- directives.cpp: the routines listed in directives.h, and their helpers
#define TVX_DECLARE_ROUTINE(routine) Outcome routine(int32_t argument);
    TVX_DIRECTIVE_ROUTINES(TVX_DECLARE_ROUTINE)
#undef TVX_DECLARE_ROUTINE
    Outcome SetPageSize(void (Listing::*set)(uint16_t));
    bool ClaimModuleName(const SymbolRecord& record);
    Segment CurrentSegment() const;

    // ---- conditionals.cpp (routines of the conditional directives)
    Outcome IfKeyword(int32_t keyword);
    Outcome ElseKeyword(int32_t);
    Outcome EndifKeyword(int32_t);
    Outcome SkipFalseLine(int32_t);
    Outcome IfNul(int32_t);
    Outcome IfCondition(int32_t);
    Outcome IfdefCondition(int32_t);
    Outcome IfndefCondition(int32_t);

    // ---- macros.cpp (routines of macro definition and expansion)
    Outcome MacroNameLabel(int32_t);
    Outcome DefineMacro(int32_t);
    Outcome EndMacro(int32_t);
    Outcome StoreBodyLine(int32_t);
    Outcome CallMacro(int32_t);
    Outcome CallRepeat(int32_t);
    Outcome RepeatCount(int32_t);
    Outcome DeclareLocal(int32_t);
    Outcome ExitMacro(int32_t);
    bool ExpansionActive() const { return expansions_.Active(); }
    bool NextExpansionLine();
    void PushExpansion(const SymbolRecord* macro);
    void EndExpansion(bool forced);
    void CloseOpenDefinition();
    bool MacroKeywordFollows() const;
    unsigned ParseNameList(std::string& out, size_t limit);
    void ParseArguments(ExpansionFrame& frame);
    void SetDefinitionDepth(uint16_t depth);
    char MacroKind(const SymbolRecord* macro) const;
    void NoteMacroDefinition(const SymbolRecord* macro);


    // ---- state (public so that tests and the phases can reach it)
    host::Console& console_;
    host::HeapBudget budget_;
    bool walk_every_node_ = false;
    uint64_t lines_left_ = 0;  // lines the run may still read (RunSettings::line_limit)
    OptionSwitches opts_;
    bool pass_two_ = false;
    std::string module_name_;
    std::string main_source_name_;
    bool symbol_list_charged_ = false;

    FileAccess files_;
    IncludeSearch includes_{*this, files_};  // where the first pass found each INCLUDE file
    DependencyRule dependencies_{*this};      // -d: the INCLUDE files read, each once, in order
    SourceInput source_;
    Conditions conditions_;

    LexerState lexer_;

    // symbols
    SymbolTable symbols_;
    SymbolRecord number_token_;  // the token of every number and string character
    SymbolRecord* location_ = nullptr;

    // recognizer
    uint16_t current_node_ = 0;
    uint16_t jump_ = 0;  // where Outcome::Jump goes on
    size_t token_index_ = 0;
    std::vector<StackEntry> stack_;
    SymbolRecord* current_token_ = nullptr;
    SymbolRecord* open_quote_ = nullptr;
    std::string* collect_target_ = nullptr;
    size_t collect_limit_ = 0;
    bool high_low_reloc_allowed_ = false;

    // statement state
    int32_t label_value_ = 0;
    uint16_t label_flags_ = SymFixed;
    std::vector<uint8_t> code_;
    bool xref_use_ = false;
    bool page_eject_ = false;
    bool restart_line_ = false;

    // directives
    ProgramLayout layout_;
    std::string include_name_;
    ModuleNames module_names_;  // cut PUBLIC and EXTRN names of this pass and their records

    // instruction being parsed
    uint32_t insn_word_ = 0;
    SymbolRecord* insn_mnemonic_ = nullptr;
    uint8_t zp_mask_ = 0;
    bool insn_zero_page_ = false;
    StackEntry insn_operand_;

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
    XrefWriter xref_;
};

}  // namespace tvx
