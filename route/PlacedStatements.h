// Statements of the simulator's layouts, gathered in file order with the
// positions they are placed at, then handed to the model ordered by
// position; equal positions keep their order, as the simulator keeps them.
#pragma once

#include "route/RouteModel.h"

namespace route {

// A statement placed at its position; statement indexes the texts.
struct Placed {
    double position;
    int32_t statement;
    int32_t line;
    int32_t file;  // 0: the route file, k: the k-th included file
};

class PlacedStatements {
public:
    void Add(double position, const Text& statement, int32_t line, int32_t file);
    // The statements into the model, ordered by position; included file k
    // is files[k - 1]; the files read besides the route's, by their full
    // paths, when given, are the model's FilesRead.
    void Finish(const orvane::TextList& files, RouteModel* model, const orvane::TextList* filesRead = nullptr);

private:
    orvane::TextList texts_;
    orvane::Array<Placed> placed_;
};

}  // namespace route
