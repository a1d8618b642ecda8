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
void PrintBanner(host::Console& console) {
    for (const char* line : kBannerLines) console.Out(line);
}

// Writes the usage lines to standard error.
void PrintUsage(host::Console& console) {
    console.Flush();
    for (const char* line : kUsageLines) console.Err(line);
}

}  // namespace tvr
