// The fast analysis and walk give exactly what the reference gives: the
// same normalised text, and the same shapes with the same properties, on the
// sample routes and on generated ones, at several settings.
#include "route/LinesLayout.h"
#include "route/MapShapes.h"
#include "route/RouteReading.h"
#include "route/RouteWalk.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "tests/route/RouteGenerator.h"
#include "tests/route/RouteReference.h"
#include "tests/route/ShapeCompare.h"
#include "tests/route/ShapeView.h"

namespace {

// Four walk settings: k of 3 or more all take the default branch, which starts past any route so
// that nothing is drawn.
route::WalkInputs Settings(ObjectHeader* measure, int32_t k) {
    route::WalkInputs in;
    in.measure = measure;
    in.startX = 50;
    in.startY = 259;
    in.startDistanceText = L("0");
    in.startDirectionText = L("0");
    switch (k) {
    case 0: break;  // the viewer's defaults
    case 1:
        in.freeObj = true;
        in.scaleValue = -50;
        in.startDirectionText = L("30");
        in.startDistanceText = L("300");
        break;
    case 2:
        in.curve = in.pitch = in.limit = in.sta = false;
        in.scaleValue = 20;
        in.startDirectionText = L("-135.5");
        break;
    default:
        in.freeObj = true;
        in.scaleValue = -200;
        in.startDistanceText = L("1e9");  // beyond every route
        break;
    }
    return in;
}

// Matches the branches of Settings: 0, 1, 2 and the last, which draws nothing.
constexpr int32_t kSettings = 4;

// The walk of the model against the reference's walk of the text. drawn:
// the route reaches beyond the start distances of the settings.
void CompareWalks(const route::RouteModel& model, StringValue* data, ObjectHeader* measure, bool drawn = true) {
    for (int32_t k = 0; k < kSettings; ++k) {
        route::WalkInputs in = Settings(measure, k);
        route::Object fast = route::DrawRoute(model, in);
        route::Object slow = reference::DrawRoute(data, in);
        const int32_t at = check::FirstDifference(fast.Get(), slow.Get());
        route::Text what = route::Join(L("same shapes at settings "), check::Number(k).Get());
        if (!check::True(at < 0, what.Get())) check::Note(L("  first difference at shape "), check::Number(at).Get());
        // The last setting starts at 1e9 and draws nothing, so it is left out of the
        // drew-something check, as are texts passed with drawn false.
        if (drawn && k != kSettings - 1) check::True(check::MemberCount(fast.Get()) > 0, L("the walk drew something"));
    }
}

// For a text alone: the model is built from it, and the same text goes to the reference.
void CompareWalks(StringValue* data, ObjectHeader* measure, bool drawn = true) {
    CompareWalks(check::ModelOf(data), data, measure, drawn);
}

void SampleRoute(ObjectHeader* measure, StringValue* folder, StringValue* name, StringValue* station) {
    check::Section(route::Join(L("reference: sample "), name).Release());
    route::Text path = route::Join(folder, name);
    route::Object file = route::Object::Adopt(RuntimeGetFolderItem(path.Get()));
    route::RouteModel model;
    route::Text slow;
    check::True(route::ReadRoute(file.Get(), &model) == route::AnalysisOutcome::kDone, L("fast analysis read the file"));
    // The model's own normalised text is used for the comparison and for the walks, so both walks
    // are fed the fast analysis's output.
    const route::Text fast = route::Text::Borrow(model.NormalisedText());
    check::True(reference::AnalyzeRouteFile(file.Get(), &slow) == route::AnalysisOutcome::kDone,
                L("reference analysis read the file"));
    check::SameText(fast.Get(), slow.Get(), L("same normalised text"));
    // StringInStrB gives 0 when the station's statement is absent from the text, as it would be if
    // its name were decoded wrongly.
    check::True(StringInStrB(1, fast.Get(), station) != 0, L("the station name came through Shift_JIS"));
    CompareWalks(model, fast.Get(), measure);
}

void GeneratedRoute(ObjectHeader* measure, uint32_t seed, int32_t statements) {
    check::Section(route::Join(L("reference: generated route "), check::Number(seed).Get()).Release());
    generator::RouteGenerator g(seed);
    route::RouteNormaliser fast;
    reference::Normaliser slow;
    // NextLine reports in n how many statements the line holds, so the loop stops at the first
    // line that brings the count to at least statements; the total may run over.
    for (int32_t made = 0; made < statements;) {
        int32_t n = 0;
        route::Text line = g.NextLine(&n);
        made += n;
        fast.AddLine(line.Get());
        slow.AddLine(line.Get());
    }
    route::Text a = fast.Finish(), b = slow.Finish();
    check::SameText(a.Get(), b.Get(), L("same normalised text"));
    CompareWalks(a.Get(), measure);
}

// text repeated n times.
route::Text Repeated(StringValue* text, int32_t n) {
    orvane::TextBuilder joiner;
    for (int32_t i = 0; i < n; ++i) joiner.Add(text);
    return joiner.Finish();
}

// File lines far longer than a walk reads from its bytes, and a statement
// longer than the block the normaliser writes into.
void LongLines(ObjectHeader* measure) {
    check::Section(L("reference: long lines"));
    route::Text filler = Repeated(L("ab,C;"), 1200);  // 6000 bytes
    route::Text a = route::Join(L("500,.Curve 320;0,.PITCH 4;"), filler.Get());
    // Line b holds the curve and pitch, then the filler, then a station and a limit, so statements
    // lie beyond the 6000 bytes.
    route::Text b = route::Join(a.Get(), L(",.sta 湯ノ沢;,.limit 70;"));
    route::Text big = Repeated(L("x.Sta Q;"), 9000);  // 72000 bytes in one statement
    route::Text c = route::Join(L("700,.limit 90;"), big.Get());
    route::RouteNormaliser fast;
    reference::Normaliser slow;
    // The continuation after b takes its distance 500, and the line at 800 holds two statements,
    // so both kinds of joining run after the long lines.
    StringValue* lines[] = {L("0,.curve 100;0"), b.Get(), L(",.pitch 2"), c.Get(), L("800,.curve -200;0,.pitch -3")};
    for (StringValue* line : lines) {
        fast.AddLine(line);
        slow.AddLine(line);
    }
    route::Text x = fast.Finish(), y = slow.Finish();
    check::SameText(x.Get(), y.Get(), L("same normalised text"));
    CompareWalks(x.Get(), measure);
    // The same statements as one line each: a walk line longer than its bytes are read for.
    route::Text joined = route::Join(b.Get(), L("\r\n"));
    route::Text walkText = route::Join(joined.Get(), L("600,.curve 50;0\r\n"));
    CompareWalks(walkText.Get(), measure);
}

}  // namespace

void ReferenceChecks(ObjectHeader* measure, StringValue* folder) {
    SampleRoute(measure, folder, L("hanamizuki.csv"), L(".sta 花水木;"));
    SampleRoute(measure, folder, L("kogane.csv"), L(".Sta 湯ノ沢;"));
    SampleRoute(measure, folder, L("minatomachi.csv"), L("Track.Sta 港町;"));
    // Seeds 1 to 3 give short generated routes of about 700 statements.
    for (uint32_t seed = 1; seed <= 3; ++seed) GeneratedRoute(measure, seed, 700);
    // Longer than one block of the normaliser's output.
    GeneratedRoute(measure, 4, 4000);
    LongLines(measure);
    check::Section(L("reference: keywords in odd places"));
    // These texts need not draw anything, so drawn is false and only the equality of the shapes is
    // checked.
    CompareWalks(L("0,.curve 300;.curve 400\r\n10,x.curveball 5\r\n20,.pitch.pitch 3\r\n30,.PITCH 4 ;5;6\r\n"
                   "40,.curve\r\n50,.Curve -250\r\n60,.sta .curve 100;\r\n70,.limit .pitch 2;\r\n"
                   "80,.freeobj .curve 90;1;2;3\r\n90,.curve;;\r\n100,.pitch\r\n,.curve 150;0\r\n"
                   "abc,.pitch 1\r\n120.7,.curve 80;0\r\n-5,.pitch 2\r\n"),
                 measure, false);
    check::Section(L("reference: letters in both cases, other scripts and numbers of every form"));
    CompareWalks(L("600,.STA 湯ノ沢;.LIMIT 45\r\n700,Ｘ.CURVE -300;0\r\n710,.pitch  12 ;\r\n"
                   "720,.freeobj 0;1;-7;0\r\n730,.freeobj 0;1; 8;0\r\n740,.FreeObj 0;1;1e1;0\r\n"
                   "745,.freeobj 0;1;\r\n746,.freeobj 0;1\r\n750,  42,.curve 1.5\r\n 760 ,.pitch -0\r\n"
                   "770,.curve -0\r\n780,.CuRvE 0012\r\n790,.Limit ÄB;\r\n800,.curve ŸA;0\r\n"
                   "810,.curve  -1234567890\r\n820,.pitch 9999999999\r\n830,.pitch Ab,c\r\n"
                   "840,.sta İx;\r\n850,.curve ı;.Curve 7\r\n+860,.curve 60\r\n870.5e1,.limit\r\n"
                   "900,.curve \t250;0\r\n910,.limit 35\t;\r\n920,.sta \tA B \t;\r\n930,.pitch\t-4\r\n"
                   "940,.curve    ;0\r\n950,.limit  ;\r\n960,.pitch \x01\r\n"),
                 measure, false);
    // Every failure of the file: both refuse it the same way.
    check::Section(L("reference: missing file"));
    route::RouteModel model;
    // The model is filled first so the last check can see that neither failed read changes it.
    route::ModelOfRouteData(L("100,.sta kept;\r\n"), &model);
    check::True(route::ReadRoute(nullptr, &model) == route::AnalysisOutcome::kNoFile, L("nil file"));
    route::Text missing = route::Join(folder, L("no such route.csv"));
    route::Object file = route::Object::Adopt(RuntimeGetFolderItem(missing.Get()));
    // If the runtime gives no item for the missing path there is nothing to open and the check
    // passes; otherwise ReadRoute must report kNotOpened.
    check::True(!file || route::ReadRoute(file.Get(), &model) == route::AnalysisOutcome::kNotOpened,
                L("a file that cannot be opened"));
    check::SameText(model.NormalisedText(), L("100,.sta kept;\r\n"), L("the model is left as it was"));
}
