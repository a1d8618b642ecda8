#include "host/messages.h"

namespace host {

// Fills each "%s", "%u" and "%c" of a text with the next argument.
std::string FillMessage(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && (next == 's' || next == 'u' || next == 'c')) {
            if (arg != args.end()) out.append(*arg++);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace host
