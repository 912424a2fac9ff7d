// Reading a route file into its normalised text: one statement per line,
// each line the distance text, ",", the statement and CR LF.
#pragma once

#include "routeviewer/RouteHandles.h"
#include "routeviewer/TextJoiner.h"

namespace route {

// Normalises file lines (already converted to UTF-8) one by one, in time
// linear in the text: each line is split once, and the normalised lines are
// written into a block of module storage that becomes one string whenever it
// fills, so a statement costs no string of its own. A second normaliser
// alive at the same time (the block is shared) joins its pieces one by one.
class RouteNormaliser {
public:
    RouteNormaliser();
    ~RouteNormaliser();
    RouteNormaliser(const RouteNormaliser&) = delete;
    RouteNormaliser& operator=(const RouteNormaliser&) = delete;

    void AddLine(StringValue* line);
    Text Finish();

private:
    void AddStatement(StringValue* field);
    // The statement of line at bytes [from, from + n): distance, ",", the
    // bytes, CR LF, as AddStatement would join them.
    void AddStatementBytes(const Text& line, int32_t from, int32_t n);
    // Bytes of the given encoding behind the block; false when the block
    // cannot take them (another encoding, or too long).
    bool Put(const uint8_t* bytes, int32_t n, uint32_t encoding);
    void Flush();  // the block's bytes to out_ as one string

    Text distance_;  // first field of the last distance line, as read
    TextJoiner out_;
    bool owner_;         // holds the shared block
    int32_t used_ = 0;   // bytes in the block
    uint32_t encoding_ = 0;  // of the bytes in the block (ASCII or UTF-8)
};

enum class AnalysisOutcome { kDone, kNoFile, kNotOpened };

// Sees every converted file line with its 1-based number (for summaries).
struct LineObserver {
    void (*see)(void* context, StringValue* line, int32_t number) = nullptr;
    void* context = nullptr;
};

// Reads the Shift_JIS file (a FolderItem) and gives its normalised text in
// *result; on failure *result is left as it was.
AnalysisOutcome AnalyzeRouteFile(ObjectHeader* file, Text* result, const LineObserver& observer = LineObserver());

// The converter from Shift_JIS to UTF-8, one reference.
Object ShiftJisToUtf8();

}  // namespace route
