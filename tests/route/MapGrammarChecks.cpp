// The newer map grammar: files of statements read into the route model.
// Each case is a set of files in memory and the model's statements and
// problems they must make.
#include "route/MapLayout.h"
#include "route/RouteSurvey.h"
#include "tests/route/MapFiles.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"

namespace {

using route::Text;
using route::TextView;

// Every statement as a line: "line[/file]: distance [m] kind=[text]number ...",
// m for a control point without a mark; an ease as ease=from..to:start>end,
// with ~ for the half-sine.
Text Dump(const route::RouteModel& model) {
    orvane::TextBuilder out;
    const struct {
        route::StatementKind kind;
        StringValue* name;
    } kinds[] = {{route::kCurveStatement, L("curve")}, {route::kPitchStatement, L("pitch")},
                 {route::kLimitStatement, L("limit")}, {route::kStaStatement, L("sta")},
                 {route::kFreeObjStatement, L("freeobj")}, {route::kTurnStatement, L("turn")}};
    for (int32_t i = 0; i < model.Count(); ++i) {
        const route::Statement& s = model[i];
        out.Format(L("{}"), s.number);
        if (s.file) out.Format(L("/{}"), s.file);
        out.Format(L(": {}{}"), s.read, (s.flags & route::Statement::kNoMark) ? L(" m") : nullptr);
        for (const auto& k : kinds) {
            if (!s.Holds(k.kind)) continue;
            const route::Argument& a = model.ArgumentOf(s, k.kind);
            out.Format(L(" {}=[{}]{}"), k.name, model.View(a.text), a.number);
        }
        if (s.Holds(route::kEaseStatement)) {
            const route::Ease& e = model.EaseOf(s);
            out.Format(L(" ease={}..{}:{}>{}{}"), e.from, e.to, e.start, e.end, e.shape == route::Ease::kHalfSine ? L("~") : nullptr);
        }
        out.Add(TextView(L("\n")));
    }
    return out.Finish();
}

// Every problem as a line: "line[/file] kind: the line".
Text Problems(const route::RouteModel& model) {
    orvane::TextBuilder out;
    for (int32_t i = 0; i < model.ProblemCount(); ++i) {
        const route::RouteModel::Problem& p = model.ProblemAt(i);
        out.Format(L("{}"), p.number);
        if (p.file) out.Format(L("/{}"), p.file);
        out.Format(L(" {}: {}\n"), p.kind, model.ProblemLine(i));
    }
    return out.Finish();
}

struct MapCase {
    StringValue* name;
    StringValue* files[6];  // path, text, path, text ...; the first is opened
    StringValue* statements;
    StringValue* problems;
};

void Run(const MapCase& c, route::RouteModel* model) {
    check::MapFiles files;
    for (int32_t i = 0; i + 1 < 6 && c.files[i]; i += 2) files.Add(c.files[i], c.files[i + 1]);
    route::ReadMapLayout(c.files[0], files.Source(), model);
}

void Check(const MapCase& c) {
    check::Section(route::Join(L("map grammar: "), c.name).Release());
    route::RouteModel model;
    Run(c, &model);
    const Text got = Dump(model), problems = Problems(model);
    check::SameText(got.Get(), c.statements, L("statements"));
    check::SameText(problems.Get(), c.problems, L("problems"));
}

}  // namespace

void MapGrammarChecks() {
    const MapCase cases[] = {
        {L("distances are expressions; names in any case; comments; statements over lines"),
         {L("C:\\r\\m.txt"),
          L("Simulator Map 2.02\r\n# a comment\r\n$r = 600; // the radius\r\n100;\r\nCURVE.begin($r);\r\n"
            "distance + 50;   gradient.Begin(5 * 2);\n1000 - 5;\nSpeedLimit\n  .Begin( 80 )\n;\n.5e3; Curve.End();;")},
         // In the order of distance: files may go back.
         L("5: 100 curve=[600]600\n6: 150 pitch=[10]10\n11: 500 m curve=[]0\n8: 995 limit=[80]0\n"),
         nullptr},
    };
    for (const MapCase& c : cases) Check(c);
}
