// The simulator's messages: one numbered table, one routine that reports them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tvsim {

struct Context;

// The exit statuses.
inline constexpr int kStatusOk = 0, kStatusFailed = 1, kStatusUsage = 2;

// Numbers of the messages (the table lives in errors.cpp).
enum Message : unsigned {
    // The command line: status 2, followed by a pointer to --help.
    kUnknownOption = 1,
    kMissingValue = 2,
    kTakesNoValue = 3,
    kNotAnAddress = 4,
    kNotANumber = 5,
    kUnknownCpu = 6,
    kUnknownFormat = 7,
    kNotAnAssertion = 8,
    kNoImage = 9,
    kUnknownLabel = 10,
    kAmbiguousLabel = 11,
    kAddressTooBig = 12,
    kNeedsLoad = 13,
    // Input files: status 2.
    kCannotOpen = 20,
    kBadImage = 21,
    kUnknownImageFormat = 22,
    kBadLabelLine = 23,
    kCannotCreate = 24,
    kCannotWrite = 25,
    kOutOfMemory = 26,
    // Why a run stopped: status 1.
    kTrap = 40,
    kStp = 41,
    kBrk = 42,
    kUnknownOpcode = 43,
    kWai = 44,
    kCycleLimit = 45,
    kExpectFailed = 46,
    kHookFailed = 47,
    // Reports asked for: status 0.
    kCounts = 60,
};

// The message's text with its "%s" places filled.
std::string MessageLine(Message number, std::initializer_list<std::string_view> args);
// The exit status a message gives.
int MessageStatus(Message number);

// Writes "tvsim: <message>" on standard error, with the pointer to --help after a
// command-line message.
void Report(Context& ctx, Message number, std::initializer_list<std::string_view> args);
// Reports the message and ends the run with its status.
[[noreturn]] void Fatal(Context& ctx, Message number, std::initializer_list<std::string_view> args);

}  // namespace tvsim
