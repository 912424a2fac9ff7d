// The map drawn as one group, whose members off the picture the renderer
// leaves out by their boxes (and which it moves member by member when
// dragged), against the same members drawn one at a time, each whole: the
// same pixels, on the sample routes and on generated ones, at the viewer's
// settings and others, and at drag offsets.
#include "route/LinesLayout.h"
#include "route/MapView.h"
#include "route/RouteReading.h"
#include "route/RouteWalk.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "tests/route/RouteGenerator.h"
#include "tests/route/ShapeView.h"

namespace {

constexpr int32_t kWidth = 656, kHeight = 465;

// The picture's pixels as the bytes of a PNG file (one encoder: equal pixels
// give equal bytes), written to the working folder and read back.
route::Text PngBytes(ObjectHeader* picture) {
    route::Text folder = route::Text::Adopt(RuntimeWorkingFolder());
    route::Text named = route::Join(folder.Get(), L("map_pixel_checks.png"));
    StringValue* path = named.Get();
    void* out = RuntimeOutputFileCreate(path);
    if (!out) return route::Text();
    const bool written = RuntimePictureWritePng(picture, out) != 0;
    if (!RuntimeOutputFileClose(out, 1) || !written) return route::Text();
    route::Object file = route::Object::Adopt(RuntimeGetFolderItem(path));
    route::Object stream = route::Object::Adopt(file ? FolderItemOpenTextFile(file.Get()) : nullptr);
    if (!stream) return route::Text();
    route::Text bytes = route::Text::Adopt(TextInputStreamReadAll(stream.Get(), nullptr));
    TextInputStreamClose(stream.Get());
    return bytes;
}

bool SameBytes(const route::Text& a, const route::Text& b) {
    if (a.Length() != b.Length()) return false;
    const uint8_t *x = a.Bytes(), *y = b.Bytes();
    for (int32_t i = 0; i < a.Length(); ++i)
        if (x[i] != y[i]) return false;
    return true;
}

route::Object Drawn(ObjectHeader* group, int32_t dx, int32_t dy, bool oneAtATime) {
    route::Object picture = route::BlackOut(kWidth, kHeight);
    if (!oneAtATime) {
        route::RenderRoute(picture.Get(), group, dx, dy);
        return picture;
    }
    route::Object g = route::Object::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    for (int32_t i = 0; i < check::MemberCount(group); ++i)
        RuntimeGraphicsDrawObjectXY(g.Get(), check::Member(group, i), dx, dy);
    return picture;
}

struct Setting {
    bool freeObj;
    int32_t scaleValue;
    StringValue* startDistance;
    StringValue* startDirection;
};

void CompareDrawings(StringValue* data, ObjectHeader* measure, StringValue* name) {
    const Setting settings[] = {
        {false, -100, L("0"), L("0")},        // the viewer's defaults
        {true, 20, L("300"), L("-135.5")},    // close up: most of the route off the picture
        {true, -200, L("0"), L("30")},        // far out: the whole route small
    };
    const int32_t offsets[][2] = {{0, 0}, {-180, 75}, {333, -290}};
    for (const Setting& s : settings) {
        route::WalkInputs in;
        in.measure = measure;
        in.freeObj = s.freeObj;
        in.scaleValue = s.scaleValue;
        in.startDistanceText = s.startDistance;
        in.startDirectionText = s.startDirection;
        in.startY = 259;
        route::Object group = route::DrawRoute(check::ModelOf(data), in);
        route::Object empty = route::BlackOut(kWidth, kHeight);
        const route::Text black = PngBytes(empty.Get());
        for (const auto& d : offsets) {
            route::Object whole = Drawn(group.Get(), d[0], d[1], false);
            route::Object single = Drawn(group.Get(), d[0], d[1], true);
            const route::Text a = PngBytes(whole.Get()), b = PngBytes(single.Get());
            route::Text what = route::Join(name, L(": same pixels at scale "));
            what = route::Join(what.Get(), check::Number(s.scaleValue).Get());
            what = route::Join(what.Get(), L(", offset "));
            what = route::Join(what.Get(), check::Number(d[0]).Get());
            check::True(a.Length() > 0 && SameBytes(a, b), what.Get());
            if (d[0] == 0) check::True(!SameBytes(a, black), route::Join(name, L(": the map shows")).Release());
        }
    }
}

}  // namespace

void MapPixelChecks(ObjectHeader* measure, StringValue* folder) {
    check::Section(L("map pixels: drawn by the group against member by member"));
    StringValue* samples[] = {L("hanamizuki.csv"), L("kogane.csv"), L("minatomachi.csv"), L("sakuragawa_track.csv")};
    for (StringValue* name : samples) {
        route::Text path = route::Join(folder, name);
        route::Object file = route::Object::Adopt(RuntimeGetFolderItem(path.Get()));
        route::RouteModel model;
        if (!check::True(route::ReadRoute(file.Get(), &model) == route::AnalysisOutcome::kDone, name)) continue;
        CompareDrawings(model.NormalisedText(), measure, name);
    }
    for (uint32_t seed = 5; seed <= 6; ++seed) {
        generator::RouteGenerator g(seed);
        route::RouteNormaliser normaliser;
        for (int32_t made = 0; made < 3000;) {
            int32_t n = 0;
            route::Text line = g.NextLine(&n);
            made += n;
            normaliser.AddLine(line.Get());
        }
        route::Text data = normaliser.Finish();
        CompareDrawings(data.Get(), measure, route::Join(L("generated route "), check::Number(seed).Get()).Release());
    }
}
