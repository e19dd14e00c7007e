/*
 * String helpers for trimming, splitting, joining, searching and replacing. They return new
 * strings, except SplitAt, which fills two references. Searches answer with positions counted from
 * 1 and use 0 for not found; ReplaceStr relies on that through PosCase.
 */
#include "D_Util.h"

std::string TrimRightChars(const std::string& s, const std::string& set) {
    // `set` is a collection of characters, not a suffix; a string made up of them alone becomes
    // empty.
    size_t end = s.find_last_not_of(set);
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string TrimLeftChars(const std::string& s, const std::string& set) {
    size_t start = s.find_first_not_of(set);
    return start == std::string::npos ? std::string() : s.substr(start);
}

void SplitAt(const std::string& s, const std::string& sep, std::string& head, std::string& tail) {
    size_t at = sep.empty() ? std::string::npos : s.find(sep);
    if (at == std::string::npos) {
        std::string whole = s;  // s may be head or tail itself
        tail.clear();
        head = whole;
        return;
    }
    // Both parts are copied out before either is assigned, because `s` may be one of the targets.
    // The first separator decides: `a=b=c` at `=` gives `a` and `b=c`.
    std::string before = s.substr(0, at);
    std::string after = s.substr(at + sep.size());
    head = before;
    tail = after;
}

std::string JoinWithSep(const std::string& a, const std::string& b, const std::string& sep) {
    return (!a.empty() && !b.empty()) ? a + sep + b : a + b;
}

std::string EnsurePrefix(const std::string& s, const std::string& prefix) {
    return s.starts_with(prefix) ? s : prefix + s;
}

int PosNoCase(const std::string& sub, const std::string& s) {
    // The position is found in the uppercased copy but used for `s`, so UpperAscii must keep the
    // length unchanged.
    size_t at = UpperAscii(s).find(UpperAscii(sub));
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

int PosCase(const std::string& sub, const std::string& s, bool caseSensitive) {
    if (!caseSensitive) {
        return PosNoCase(sub, s);
    }
    size_t at = s.find(sub);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string ReplaceStr(const std::string& s, const std::string& oldText, const std::string& newText,
                       bool caseSensitive, bool all) {
    // An empty oldText would be found at position 1 each time without moving `from`, and the loop
    // would never end.
    if (oldText == newText || oldText.empty()) {
        return s;
    }
    // Iterative form of "replace, then treat the rest alike": text that newText brought
    // in is never searched again.
    std::string result;
    size_t from = 0;
    while (from <= s.size()) {
        int position = PosCase(oldText, s.substr(from), caseSensitive);
        if (position == 0) {
            break;
        }
        // `position` counts from 1 within the rest of the text. Replacing a by aa in `aXa`: the
        // second search starts at 1, finds position 2, so `at` is 2, and the result is `aaXaa`.
        size_t at = from + static_cast<size_t>(position) - 1;
        result.append(s, from, at - from);
        result += newText;
        from = at + oldText.size();
        if (!all) {
            break;
        }
    }
    if (from <= s.size()) {
        result.append(s, from, std::string::npos);
    }
    return result;
}
