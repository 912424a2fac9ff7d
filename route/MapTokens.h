// The tokens of the newer map grammar, read one at a time from a file's
// text (UTF-8): names, numbers (12, 12.5, .5, 1e3), texts in single
// quotes, variables ($name) and single punctuation bytes. Blanks, line ends,
// full-width spaces and stray double quotes stand between tokens; "#" and
// "//" begin a comment to the end of the line.
#pragma once

#include "route/RouteText.h"

namespace route {

enum class TokenKind : uint8_t { kEnd, kName, kNumber, kText, kVariable, kPunct };

struct Token {
    TokenKind kind = TokenKind::kEnd;
    uint8_t punct = 0;      // the byte of a punctuation token
    bool open = false;      // a text without its closing quote (it ends at the line's end)
    int32_t at = 0;         // the token's bytes (for a text or variable: without quotes or "$")
    int32_t length = 0;
    int32_t line = 0;       // from 1
    int32_t lineStart = 0;  // where that line begins
    double number = 0;      // of a number token
};

class MapTokens {
public:
    // The text from `from` on (a header line left out before it).
    MapTokens(const TextView& text, int32_t from, int32_t line) : text_(text), at_(from), line_(line), lineStart_(from) {
        next_ = Read();
        after_ = Read();
    }

    const Token& Peek() const { return next_; }
    // The token after the next.
    const Token& PeekAfter() const { return after_; }
    Token Take() {
        last_ = next_;
        next_ = after_;
        after_ = Read();
        return last_;
    }
    // The token taken last.
    const Token& Last() const { return last_; }
    bool At(uint8_t punct) const { return next_.kind == TokenKind::kPunct && next_.punct == punct; }

    TextView Bytes(const Token& t) const { return text_.Sub(t.at, t.length); }
    // The whole line a token stands on, without its line end.
    TextView LineOf(const Token& t) const;
    // The text from one token's start to another's end.
    TextView Between(const Token& first, const Token& last) const {
        return text_.Sub(first.at, last.at + last.length - first.at);
    }

private:
    Token Read();
    void SkipBlanks();

    TextView text_;
    int32_t at_ = 0, line_ = 1, lineStart_ = 0;
    Token next_, after_, last_;
};

}  // namespace route
