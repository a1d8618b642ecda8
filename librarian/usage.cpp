#include "librarian/usage.h"

namespace tvr {
namespace {

constexpr const char* kBannerLines[] = {
    "\nTalvane Library Manager\n",
    "Relocatable object module librarian for PC-DOS v2.0 (TVR v1.11L)\n",
};

constexpr const char* kUsageLines[] = {
    "\nUsage:\tTVR [d:]filename[.ext] <option>\n\n",
    "  options:\n",
    "\t  -a <[d:]filename[.ext]>\n",
    "\t  -d <modulename>\n",
    "\t  -e <modulename>\n",
    "\t  -e *\n",
    "\t  -i modulename <[d:]filename[.ext]>\n",
    "\t  -r modulename <[d:]filename[.ext]>\n",
    "\t  -m\n\n",
    "\t  -f [d:]filename[.ext]\n\n",
    "\t  [] = optional\t\t<> = one or more occurrances of\n",
};

}  // namespace

// Writes the banner lines to standard output.
void print_banner(host::Console& console) {
    for (const char* line : kBannerLines) console.out(line);
}

// Writes the usage lines to standard error.
void print_usage(host::Console& console) {
    console.flush();
    for (const char* line : kUsageLines) console.err(line);
}

}  // namespace tvr
