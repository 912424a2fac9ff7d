// The distance layout: every file line "distance,statement,statement...";
// a line whose first field holds no number continues the last distance.
#pragma once

#include "route/RouteModel.h"

namespace route {

// Reads the layout line by line: each line is split once, in time linear in
// the text.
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

}  // namespace route
