// An error-text library with known answers.

#include <cstdint>

extern "C" const char* NWstrerror(int32_t code) {
    switch (code) {
        case 1:
            return "Stand-in text";
        case 2:
            return nullptr;
        case 3:
            return "";
        default:
            return "Unknown error";
    }
}
