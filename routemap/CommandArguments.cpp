/*
 * Splits a command line into arguments. Parse decides for each byte whether it belongs to the
 * current argument. An ArgumentBuilder merges the kept byte positions into runs of adjacent bytes
 * and copies each run as a substring when it breaks or the argument ends. The first argument, the
 * program path, is parsed like the rest and then dropped.
 */
#include "routemap/CommandArguments.h"


namespace route {

namespace {

// Collects the bytes of one argument as runs of the command line.
class ArgumentBuilder {
public:
    explicit ArgumentBuilder(StringValue* line) : line_(line) {}
    void Keep(int32_t i) {  // 0-based byte of the line
        // A byte directly after the current run only lengthens it; any other byte first copies the
        // old run and then starts a new one.
        if (runLength_ && runStart_ + runLength_ == i) {
            ++runLength_;
            return;
        }
        Flush();
        runStart_ = i;
        runLength_ = 1;
    }
    Text Finish() {
        Flush();
        return out_.Finish();
    }

private:
    void Flush() {
        if (!runLength_) return;
        out_.Add(TextView(line_).Sub(runStart_, runLength_));
        runLength_ = 0;
    }
    StringValue* line_;
    orvane::TextBuilder out_;
    int32_t runStart_ = 0, runLength_ = 0;
};

}  // namespace

bool CommandArguments::Parse(StringValue* line) {
    Text keep = Text::Borrow(line);
    const uint8_t* b = keep.Bytes();
    const int32_t n = keep.Length();
    int32_t i = 0;
    bool program = true;
    count_ = 0;
    for (;;) {
        while (i < n && orvane::IsBlank(b[i])) ++i;
        if (i >= n) break;
        ArgumentBuilder arg(line);
        bool quoted = false;
        while (i < n && (quoted || !orvane::IsBlank(b[i]))) {
            if (b[i] == '\\') {
                int32_t j = i;
                while (j < n && b[j] == '\\') ++j;
                const int32_t slashes = j - i;
                if (j < n && b[j] == '"') {
                    // Half the backslashes before a quote are kept. With three, one backslash is
                    // kept and, the count being odd, the quote is kept as a literal, so a\\\"b
                    // becomes a\"b.
                    for (int32_t k = 0; k < slashes / 2; ++k) arg.Keep(i + k);
                    if (slashes % 2) {
                        arg.Keep(j);
                        i = j + 1;
                    } else {
                        i = j;  // the quote is handled below
                    }
                } else {
                    for (int32_t k = i; k < j; ++k) arg.Keep(k);
                    i = j;
                }
                continue;
            }
            if (b[i] == '"') {
                // A quote only toggles grouping and is never kept, so blanks inside quotes stay in
                // the argument and "" gives an empty one.
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.Keep(i++);
        }
        if (program) {
            program = false;
            continue;
        }
        // The argument after the kMaxArguments-th stops the parse with false.
        if (count_ == kMaxArguments) return false;
        args_[count_++] = arg.Finish();
    }
    return true;
}

Text AbsolutePath(StringValue* path) {
    Text p = Text::Borrow(path);
    const uint8_t* b = p.Bytes();
    const int32_t n = p.Length();
    // A drive (second byte ':') or a leading slash or backslash counts as absolute; an empty path
    // is returned unchanged.
    const bool absolute = n > 0 && (b[0] == '\\' || b[0] == '/' || (n > 1 && b[1] == ':'));
    if (absolute || n == 0) return p;
    Text folder = Text::Adopt(RuntimeWorkingFolder());
    return Join(folder.Get(), path);
}

}  // namespace route
