// The route model: what each statement holds once read (its line, distance,
// kinds and arguments, where it came from), whatever the layout.
#include "route/LinesLayout.h"
#include "orvane/literal.h"
#include "route/RouteReading.h"
#include "route/RouteSurvey.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"

namespace {

using route::Text;
using route::TextView;

// Every statement as one line: "number[d][-]: distance <kinds> argument=text/number ...",
// d for a distance line, - for a distance line without statements.
Text Dump(const route::RouteModel& model) {
    orvane::TextBuilder out;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const route::Statement& s = model[i];
        out.Format(L("{}{}{}: {}"), s.number, (s.flags & route::Statement::kDistanceLine) ? L("d") : nullptr,
                   (s.flags & route::Statement::kNoStatement) ? L("-") : nullptr, s.distance);
        check::AddArguments(&out, model, s);
        out.Add(TextView(L("\n")));
    }
    return out.Finish();
}

void LinesCase(StringValue* name, StringValue* file, StringValue* want) {
    check::Section(route::Join(L("model: "), name).Release());
    route::RouteNormaliser normaliser;
    const int32_t lines = StringCountFields(file, L("\n"));
    for (int32_t i = 1; i <= lines; ++i) {
        Text line = Text::Adopt(StringNthField(file, L("\n"), i));
        normaliser.AddLine(line.Get());
    }
    route::RouteModel model;
    normaliser.Finish(&model);
    const Text got = Dump(model);
    check::SameText(got.Get(), want, L("statements"));
}

}  // namespace

void ModelChecks() {
    LinesCase(L("distance lines, continuations and lines of a distance alone"),
              L("1000,.curve 600;0,.pitch 5\n,.sta 駅;\n2000\nabc,.limit 80\n3000.9,.freeobj 0;1; 7 ;0"),
              L("1d: 1000 curve=[600]600\n1: 1000 pitch=[ 5]5\n2: 1000 sta=[駅]0\n3d-: 2000\n"
                "4: 2000 limit=[80]0\n5d: 3000 freeobj=[ 7 ]7\n"));
    // An argument runs to the next of its own keyword, "," or ";": other
    // keywords stay in it.
    LinesCase(L("several keywords in one statement, each with its argument"),
              L("10,.STA A;.CURVE 400\n20,.pitch 1.5.limit 60;"),
              L("1d: 10 curve=[400]400 sta=[A]0\n2d: 20 pitch=[ 1.5.limit 60]1.5 limit=[60]0\n"));
    LinesCase(L("letters of an argument lower-cased, as the walk shows them"), L("30,.curve 1E3;0\n40,.Pitch -2E1"),
              L("1d: 30 curve=[1e3]1000\n2d: 40 pitch=[ -2e1]-20\n"));
    // A distance that holds a keyword (a comma left out): the walk finds it
    // in the line, so the statement holds it too.
    LinesCase(L("a keyword in the distance"), L("0.curve 300,.sta X;"), L("1d: 0 curve=[300]300 sta=[X]0\n"));
    LinesCase(L("a freeobj without its offset, a statement without keywords"), L("50,.freeobj 0;1\n60,Track.Other 1"),
              L("1d: 50 freeobj=[]0\n2d: 60\n"));

    // The model of a normalised text keeps the text and takes its lines as
    // the walk does.
    check::Section(L("model: of a normalised text"));
    StringValue* data = L("5,.sta A;\r\n6,.pitch 2\r\n7,.curve 9");
    route::RouteModel model;
    route::ModelOfRouteData(data, &model);
    check::True(model.NormalisedText() == data, L("the text is the model's own"));
    const Text got = Dump(model);
    check::SameText(got.Get(), L("0: 5 sta=[A]0\n0: 6 pitch=[ 2]2\n"), L("the lines the walk takes"));
    route::ModelOfRouteData(nullptr, &model);
    check::Equal(model.Count(), 0, L("nothing in no text"));
}
