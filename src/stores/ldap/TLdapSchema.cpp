/*
 * Reads object class descriptions in the form LDAP servers publish them, and works out the
 * structural class of an entry. AddClass splits a description with Tokens, reads names and
 * superiors with Values, and indexes the class in lower case. StructuralClass looks up an entry's
 * classes there and picks, with DerivesFrom, a structural one that no other of them derives from.
 * It remembers its results in `answers`, which AddClass empties, as a new class may change them.
 */
#include "TLdapSchema.h"

#include <algorithm>

#include "AsciiCase.h"

namespace {

enum class TToken { Open, Close, Dollar, Quoted, Word };

// `text` points into the description given to Tokens, so a piece is good only while that string
// lives; AddClass copies what it keeps.
struct TPiece {
    TToken kind;
    std::string_view text;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The description's tokens: parentheses, dollars, quoted strings (without their quotes) and
// bare words. False on a quote that is never closed.
bool Tokens(std::string_view text, std::vector<TPiece>& pieces) {
    size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (IsBlank(c)) {
            ++at;
        } else if (c == '(' || c == ')' || c == '$') {
            pieces.push_back({c == '('   ? TToken::Open
                              : c == ')' ? TToken::Close
                                         : TToken::Dollar,
                              text.substr(at, 1)});
            ++at;
        } else if (c == '\'') {
            size_t end = text.find('\'', at + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            pieces.push_back({TToken::Quoted, text.substr(at + 1, end - at - 1)});
            at = end + 1;
        } else {
            // A delimiter ends a word without a blank: sn$cn gives sn, a dollar and cn. The first
            // character is no delimiter, so `end` moves on and the outer loop cannot stall.
            size_t end = at;
            while (end < text.size() && !IsBlank(text[end]) && text[end] != '(' &&
                   text[end] != ')' && text[end] != '$' && text[end] != '\'') {
                ++end;
            }
            pieces.push_back({TToken::Word, text.substr(at, end - at)});
            at = end;
        }
    }
    return true;
}

bool IsKeyword(const TPiece& piece, const char* keyword) {
    return piece.kind == TToken::Word && LowerAscii(std::string(piece.text)) == LowerAscii(keyword);
}

// The value after a keyword at `at`: one name, or a parenthesised list of them; moves `at`
// past it. False when the list is not closed or holds another list.
bool Values(const std::vector<TPiece>& pieces, size_t& at, std::vector<std::string>& values) {
    if (at >= pieces.size()) {
        return false;
    }
    const TPiece& first = pieces[at];
    if (first.kind == TToken::Word || first.kind == TToken::Quoted) {
        values.emplace_back(first.text);
        ++at;
        return true;
    }
    if (first.kind != TToken::Open) {
        return false;
    }
    // ( top $ person ) gives top and person, and leaves `at` after the closing parenthesis.
    for (++at; at < pieces.size(); ++at) {
        const TPiece& piece = pieces[at];
        if (piece.kind == TToken::Close) {
            ++at;
            return true;
        }
        if (piece.kind == TToken::Open) {
            return false;
        }
        if (piece.kind != TToken::Dollar) {
            values.emplace_back(piece.text);
        }
    }
    return false;
}

}  // namespace

// A description is taken whole or not at all: every check comes before the first change to the
// members, so false leaves the schema as it was.
bool TLdapSchema::AddClass(std::string_view description) {
    if (classes.size() >= kMostClasses || description.size() > kLongestDescription) {
        return false;
    }
    std::vector<TPiece> pieces;
    if (!Tokens(description, pieces) || pieces.size() < 3 || pieces.front().kind != TToken::Open ||
        pieces.back().kind != TToken::Close || pieces[1].kind != TToken::Word) {
        return false;
    }
    std::string oid(pieces[1].text);
    std::vector<std::string> names;
    TClass added;
    size_t last = pieces.size() - 1;
    for (size_t at = 2; at < last;) {
        const TPiece& piece = pieces[at];
        bool isName = IsKeyword(piece, "NAME");
        if (isName || IsKeyword(piece, "SUP")) {
            std::vector<std::string>& into = isName ? names : added.superiors;
            ++at;
            // The piece at `last` closes the description itself. In ( 1.2 NAME ( 'a' ) it is piece
            // 5; the list takes it and leaves `at` at 6, which shows that a parenthesis is
            // lacking.
            if (!Values(pieces, at, into) || at > last) {
                return false;
            }
        } else if (piece.kind == TToken::Open) {
            // The value of a field this reading does not need (MUST, MAY, an extension).
            std::vector<std::string> ignored;
            if (!Values(pieces, at, ignored) || at > last) {
                return false;
            }
        } else if (piece.kind == TToken::Close) {
            return false;
        } else {
            // Other words and quoted strings are passed over one by one, so DESC and its text need
            // no case of their own.
            if (IsKeyword(piece, "STRUCTURAL")) {
                added.structural = true;
            } else if (IsKeyword(piece, "AUXILIARY") || IsKeyword(piece, "ABSTRACT")) {
                added.structural = false;
            }
            ++at;
        }
    }
    // In lower case, DerivesFrom can look them up in byName directly. A superior may be added
    // later than this class, as it is resolved only then.
    for (std::string& superior : added.superiors) {
        superior = LowerAscii(superior);
    }
    added.name = names.empty() ? oid : names.front();
    size_t index = classes.size();
    classes.push_back(std::move(added));
    answers.clear();
    // emplace keeps an existing entry, so where two classes share a name or OID, the one added
    // first answers to it.
    byName.emplace(LowerAscii(oid), index);
    for (const std::string& name : names) {
        byName.emplace(LowerAscii(name), index);
    }
    return true;
}

const TLdapSchema::TClass* TLdapSchema::Lookup(const std::string& nameOrOid) const {
    auto found = byName.find(LowerAscii(nameOrOid));
    return found == byName.end() ? nullptr : &classes[found->second];
}

// Climbs the superiors with an explicit stack, skipping those the schema does not know. A class
// counts as derived from itself, so StructuralClass leaves that pair out.
bool TLdapSchema::DerivesFrom(const TClass& derived, const TClass& base) const {
    // Each class is visited once, so that a cycle of superiors ends.
    std::vector<bool> seen(classes.size(), false);
    std::vector<const TClass*> pending{&derived};
    while (!pending.empty()) {
        const TClass* at = pending.back();
        pending.pop_back();
        if (at == &base) {
            return true;
        }
        for (const std::string& superior : at->superiors) {
            auto found = byName.find(superior);
            if (found != byName.end() && !seen[found->second]) {
                seen[found->second] = true;
                pending.push_back(&classes[found->second]);
            }
        }
    }
    return false;
}

// For top, person, organizationalPerson and inetOrgPerson, with their standard definitions added,
// this gives inetOrgPerson, since the others are its superiors. Empty when no class of the entry
// is known as structural. Though const, it writes to `answers`, so concurrent calls need a lock.
std::string TLdapSchema::StructuralClass(const std::vector<std::string>& entryClasses) const {
    // An entry holds a handful of classes; a reply that claims thousands is read no further
    // than this, which bounds the comparisons of each with each.
    constexpr size_t kMostEntryClasses = 64;
    // The entries of a listing mostly share their classes: each set is worked out once.
    constexpr size_t kMostAnswers = 1024;
    std::string key;
    for (size_t i = 0; i < entryClasses.size() && i < kMostEntryClasses; ++i) {
        key += LowerAscii(entryClasses[i]);
        // The separator keeps the classes ab, c apart from a, bc. The same classes in another
        // order make another key and are worked out separately.
        key += '\0';
    }
    if (auto found = answers.find(key); found != answers.end()) {
        return found->second;
    }
    if (answers.size() >= kMostAnswers) {
        answers.clear();
    }
    // Made empty up front, so that finding no structural class is remembered as well.
    std::string& answer = answers[key];
    std::vector<const TClass*> known;
    for (size_t i = 0; i < entryClasses.size() && i < kMostEntryClasses; ++i) {
        const TClass* found = Lookup(entryClasses[i]);
        if (found != nullptr && std::find(known.begin(), known.end(), found) == known.end()) {
            known.push_back(found);
        }
    }
    for (const TClass* candidate : known) {
        if (!candidate->structural) {
            continue;
        }
        bool derived = std::any_of(known.begin(), known.end(), [&](const TClass* other) {
            return other != candidate && DerivesFrom(*other, *candidate);
        });
        // Where two structural classes are unrelated, both pass this test, and the one the entry
        // lists first wins.
        if (!derived) {
            answer = candidate->name;
            break;
        }
    }
    return answer;
}
