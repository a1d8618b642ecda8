// Tokens from the command line and from nested command files (an explicit stack).
#include "link/context.h"

namespace tvk {
namespace {

constexpr size_t kMaxTokenLength = 127;

// White space between the tokens of a command file.
bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Opens a command file (default extension ".tvk") and makes it the source of tokens.
// A file that is already open further down the stack would give the same tokens
// again and nest without end, so it cannot be opened a second time.
void PushCommandFile(Context& ctx, std::string_view name) {
    CommandFile file;
    file.name = MakeFileName(ctx, name, ".tvk", host::ExtensionRule::KeepTyped);
    file.identity = host::IdentityOf(file.name);
    for (const CommandFile& open : ctx.command_files)
        if (file.identity == open.identity) FatalError(ctx, kCannotOpen, {file.name});
    ReadInputFile(ctx, file.name, file.bytes);
    ctx.heap.ChargeHeap(sizeof(CommandFile) + file.name.size());
    ctx.command_files.push_back(std::move(file));
}

// Returns the next token in `token`; false when none is left and none is required.
bool NextArgumentToken(Context& ctx, bool required, std::string& token) {
    while (!ctx.command_files.empty()) {
        CommandFile& top = ctx.command_files.back();
        while (top.pos < top.bytes.size() && IsSpace(top.bytes[top.pos])) ++top.pos;
        if (top.pos >= top.bytes.size()) {
            if (required) PrintUsageAndExit(ctx);
            ctx.heap.Give(top.bytes.size() + sizeof(CommandFile) + top.name.size());
            ctx.command_files.pop_back();
            continue;
        }
        token.clear();
        while (top.pos < top.bytes.size() && !IsSpace(top.bytes[top.pos]) &&
               token.size() < kMaxTokenLength)
            token.push_back(static_cast<char>(top.bytes[top.pos++]));
        return true;
    }
    if (ctx.next_arg < ctx.args.size()) {
        token = ctx.args[ctx.next_arg++];
        return true;
    }
    if (required) PrintUsageAndExit(ctx);
    return false;
}

}  // namespace tvk
