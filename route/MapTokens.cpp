/*
 * Scans the bytes of a map file into tokens. SkipBlanks steps over blanks, line ends and comments
 * while counting lines, and Read classifies the token at the current position and moves past it.
 * The constructor reads two tokens ahead, and each Take shifts them along, so Peek and PeekAfter
 * never scan.
 */
#include "route/MapTokens.h"

namespace route {

namespace {

// Bytes from 0x80 up count as name bytes, so UTF-8 letters stay inside names; the name loops stop
// only at the full-width space.
bool IsNameByte(uint8_t c) { return orvane::IsAsciiLetterOrDigit(c) || c == '_' || c >= 0x80; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

void MapTokens::SkipBlanks() {
    const int32_t n = text_.Length();
    while (at_ < n) {
        const uint8_t c = text_[at_];
        if (c == '\n' || c == '\r') {
            ++at_;
            // CR LF counts as one line end; a lone CR or LF counts as one too. Either way
            // lineStart_ moves to the next line's first byte.
            if (c == '\r' && at_ < n && text_[at_] == '\n') ++at_;
            ++line_;
            lineStart_ = at_;
        } else if (c == ' ' || c == '\t' || c == '"' || c == '\f' || c == '\v') {
            ++at_;
        } else if (c == 0xE3 && at_ + 2 < n && text_[at_ + 1] == 0x80 && text_[at_ + 2] == 0x80) {
            at_ += 3;  // the full-width space
        } else if (c == '#' || (c == '/' && at_ + 1 < n && text_[at_ + 1] == '/')) {
            while (at_ < n && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
        } else {
            return;
        }
    }
}

// At the end of the text, the token is kEnd with length 0, at the text's length.
Token MapTokens::Read() {
    SkipBlanks();
    Token t;
    t.line = line_;
    t.lineStart = lineStart_;
    t.at = at_;
    const int32_t n = text_.Length();
    if (at_ >= n) return t;
    const uint8_t c = text_[at_];
    // A number takes digits, an optional fraction and an exponent only when a digit follows it.
    // "1e" reads as 1 and then the name "e"; "1e+5" is one 5-byte number; "12." is a 3-byte
    // number.
    if (IsDigit(c) || (c == '.' && at_ + 1 < n && IsDigit(text_[at_ + 1]))) {
        int32_t i = at_;
        while (i < n && IsDigit(text_[i])) ++i;
        if (i < n && text_[i] == '.') {
            ++i;
            while (i < n && IsDigit(text_[i])) ++i;
        }
        if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
            int32_t j = i + 1;
            if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
            if (j < n && IsDigit(text_[j])) {
                while (j < n && IsDigit(text_[j])) ++j;
                i = j;
            }
        }
        t.kind = TokenKind::kNumber;
        t.length = i - at_;
        t.number = orvane::ReadNumber(text_.Sub(at_, t.length));
        at_ = i;
    } else if (c == '\'') {
        int32_t i = at_ + 1;
        while (i < n && text_[i] != '\'' && text_[i] != '\n' && text_[i] != '\r') ++i;
        t.kind = TokenKind::kText;
        t.at = at_ + 1;
        t.length = i - at_ - 1;
        t.open = !(i < n && text_[i] == '\'');
        at_ = t.open ? i : i + 1;
    } else if (c == '$' && at_ + 1 < n && IsNameByte(text_[at_ + 1])) {
        int32_t i = at_ + 1;
        while (i < n && IsNameByte(text_[i]) && !(text_[i] == 0xE3 && i + 2 < n && text_[i + 1] == 0x80 && text_[i + 2] == 0x80)) ++i;
        t.kind = TokenKind::kVariable;
        t.at = at_ + 1;
        t.length = i - at_ - 1;
        at_ = i;
    } else if (IsNameByte(c)) {
        int32_t i = at_;
        while (i < n && IsNameByte(text_[i]) && !(text_[i] == 0xE3 && i + 2 < n && text_[i + 1] == 0x80 && text_[i + 2] == 0x80)) ++i;
        t.kind = TokenKind::kName;
        t.length = i - at_;
        at_ = i;
    } else {
        t.kind = TokenKind::kPunct;
        t.punct = c;
        t.length = 1;
        ++at_;
    }
    return t;
}

TextView MapTokens::LineOf(const Token& t) const {
    int32_t end = t.lineStart;
    while (end < text_.Length() && text_[end] != '\n' && text_[end] != '\r') ++end;
    return text_.Sub(t.lineStart, end - t.lineStart);
}

}  // namespace route
