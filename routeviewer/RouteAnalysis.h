// Reading a route file into its model (RouteModel.h).
#pragma once

#include "routeviewer/RouteModel.h"

namespace route {

// The distance layout: every file line "distance,statement,statement...";
// a line whose first field holds no number continues the last distance.
// Each line is split once, in time linear in the text.
class RouteNormaliser {
public:
    // Room for the statements of these file lines, asked once before they
    // are added.
    void Expect(const orvane::TextList& lines);
    // The next file line (converted to UTF-8).
    void AddLine(StringValue* line);
    // The model of the lines added; their texts go with it.
    void Finish(RouteModel* model);
    // Only the normalised text.
    Text Finish();

private:
    Text distance_;  // first field of the last distance line, as read
    int32_t number_ = 0;
    orvane::TextList lines_;
    RouteModelBuilder out_;
};

enum class AnalysisOutcome { kDone, kNoFile, kNotOpened };

enum class RouteLayout : int32_t;

// Reads the route file (a FolderItem) in its encoding (RouteEncoding.h) and
// its layout (detected for kAuto, see RouteLayouts.h) into *model; on
// failure the model is left as it was.
AnalysisOutcome ReadRoute(ObjectHeader* file, RouteModel* model, RouteLayout layout = RouteLayout(0));

// The converter from Shift_JIS to UTF-8, one reference.
Object ShiftJisToUtf8();

}  // namespace route
