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
    for (int32_t i = 0; i < model.Count(); ++i) {
        const route::Statement& s = model[i];
        out.Format(L("{}"), s.number);
        if (s.file) out.Format(L("/{}"), s.file);
        // The null second argument adds nothing, so only marked-less control points get " m". The
        // expected "5: 100" lines without a kind are statements with no arguments, such as a
        // SetFunction.
        out.Format(L(": {}{}"), s.read, (s.flags & route::Statement::kNoMark) ? L(" m") : nullptr);
        // The text in brackets is kept beside the value, which is how "curve=[1e999]2.147484e+9"
        // shows both what was written and what was used.
        check::AddArguments(&out, model, s);
        if (s.Holds(route::kEaseStatement)) {
            const route::Ease& e = model.EaseOf(s);
            // In the control points case, a half-sine transition from 0 to 50 m into
            // Curve.Begin(-400) dumps as "ease=0..50:0>-0.0025~": the end is the curvature -1/400.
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

// One table row: the files to serve, and the Dump and Problems texts they must produce.
struct MapCase {
    StringValue* name;
    // Up to three files as path and text pairs. Paths are matched without regard to case, so an
    // include of 'MAIN.TXT' finds main.txt.
    StringValue* files[6];  // path, text, path, text ...; the first is opened
    StringValue* statements;
    // Null where the case expects no problems.
    StringValue* problems;
};

// The source points at the local MapFiles, so the model must be fully read before Run returns and
// files goes away.
void Run(const MapCase& c, route::RouteModel* model) {
    check::MapFiles files;
    // Pairs are added until the first null path, so unused slots at the end of files must stay
    // null.
    for (int32_t i = 0; i + 1 < 6 && c.files[i]; i += 2) files.Add(c.files[i], c.files[i + 1]);
    route::ReadMapLayout(c.files[0], files.Source(), model);
}

void Check(const MapCase& c) {
    check::Section(route::Join(L("map grammar: "), c.name).Release());
    route::RouteModel model;
    Run(c, &model);
    // Both texts are compared whole, so any extra, missing or reordered statement or problem fails
    // the case.
    const Text got = Dump(model), problems = Problems(model);
    check::SameText(got.Get(), c.statements, L("statements"));
    check::SameText(problems.Get(), c.problems, L("problems"));
}

}  // namespace

// The table cases come first. Then four checks that need more than one text comparison: a
// scenario, include depth, expression bounds and the survey's report.
void MapGrammarChecks() {
    const MapCase cases[] = {
        {L("distances are expressions; names in any case; comments; statements over lines"),
         {L("C:\\r\\m.txt"),
          L("Simulator Map 2.02\r\n# a comment\r\n$r = 600; // the radius\r\n100;\r\nCURVE.begin($r);\r\n"
            "distance + 50;   gradient.Begin(5 * 2);\n1000 - 5;\nSpeedLimit\n  .Begin( 80 )\n;\n.5e3; Curve.End();;")},
         // In the order of distance: files may go back.
         L("5: 100 curve=[600]600\n6: 150 pitch=[10]10\n11: 500 m curve=[]0\n8: 995 limit=[80]0\n"),
         nullptr},
        {L("control points: transitions, interpolation, the function in force, gradients"),
         {L("C:\\r\\m.txt"),
          L("Simulator Map 2.02\nCurve.SetFunction(0);\n0; Curve.BeginTransition();\n50; Curve.Begin(-400, 0.1);\n"
            "100; Curve.SetFunction(1); Curve.BeginTransition();\n150; Curve.Interpolate(800);\n200; Curve.Interpolate();\n"
            "250; Curve.End();\n0; Gradient.BeginTransition();\n20; Gradient.BeginConst(10);\n300; Gradient.Interpolate(-5);\n"
            "400; Gradient.End();")},
         L("2: 0\n3: 0 m curve=[]0 ease=0..50:0>-0.0025~\n9: 0 m pitch=[]0 ease=0..20:0>10\n"
           "10: 20 pitch=[10]10 ease=20..300:10>-5\n4: 50 curve=[-400]-400\n5: 100\n"
           "5: 100 m curve=[]-400 ease=100..150:-0.0025>0.00125\n6: 150 curve=[800]800 ease=150..200:0.00125>0.00125\n"
           "7: 200 m curve=[]800\n8: 250 m curve=[]0\n11: 300 pitch=[-5]-5\n12: 400 pitch=[0]0\n"),
         nullptr},
        {L("includes: relative paths, distances, missing, self and extension paths"),
         {L("C:\\r\\main.txt"),
          L("Simulator Map 2.02\n$s = 'PARTS\\';\n100;\ninclude $s + 'a.txt';\nCurve.Begin(500);\ninclude 'missing.txt';\n"
            "include 'MAIN.TXT';\ninclude '[[ext]]';"),
          L("C:\\r\\parts\\a.txt"),
          L("Simulator Map 2.00\nLegacy.Pitch(3);\n200;\ninclude 'b.txt';\nStructure['t'].Put(0, 2.5, 0, 0);"),
          L("C:\\r\\b.txt"), L("Simulator Map 2.02\n250; SpeedLimit.Begin(45); Structure['u'].Put(1, 2, 0, 0);")},
         L("2/1: 100 pitch=[3]3\n5: 100 curve=[500]500\n5/1: 200 freeobj=[2.5]-2.5\n2/2: 250 limit=[45]0\n2/2: 250\n"),
         L("6 2: include 'missing.txt';\n7 6: include 'MAIN.TXT';\n")},
        {L("problems: what the grammar cannot read, unset variables, texts for numbers, missing arguments and lists"),
         {L("C:\\r\\p.txt"),
          L("Simulator Map 2.02\nCurve.Begin(300;\n100; Curve.Begin(300) Curve.End();\nCurve.Begin($nope);\n"
            "Gradient.Begin('abc');\nCurve.Change();\nStation.Load('none.txt');\nSignal['x'].Put(0, 1, 2); ex_Foo.Bar(1);\n"
            "Curve.Begin(1e999); Legacy.Turn(-1);\n$e = ''; Gradient.Begin($e);")},
         L("4: 100 m curve=[]0\n5: 100 pitch=[0]0\n6: 100 m curve=[]0\n7: 100\n8: 100\n8: 100\n"
           "9: 100 curve=[1e999]2.147484e+9\n9: 100 turn=[]-0.7853982\n10: 100 pitch=[0]0\n"),
         // An empty text stays a text, in a variable too: no number.
         L("2 0: Curve.Begin(300;\n3 0: 100; Curve.Begin(300) Curve.End();\n4 1: Curve.Begin($nope);\n"
           "5 3: Gradient.Begin('abc');\n6 4: Curve.Change();\n7 2: Station.Load('none.txt');\n"
           "10 3: $e = ''; Gradient.Begin($e);\n")},
        {L("stations named by a Shift_JIS list; keys in any case; a station without a name"),
         {L("C:\\r\\s.txt"),
          L("Simulator Map 2.02:shift_jis\r\nStation.Load('st.txt');\r\n100; Station['STA1'].Put(1, -5, 5);\r\n"
            "200; Station['other'].Put(1, 0, 0);\r\n"),
          L("C:\\r\\st.txt"), L("Simulator Station List 2.00:shift_jis\r\nsta1, \x93\x8C\x8B\x9E, x\r\n")},
         L("2: 0\n3: 100 sta=[東京]0\n4: 200 sta=[other]0\n"), nullptr},
        {L("undeclared Shift_JIS; a UTF-8 list with its mark, quoted cells and comments"),
         {L("C:\\r\\u.txt"),
          L("Simulator Map 2.02\nStation.Load('l.txt');\n10; Station['k2'].Put(1,0,0); Station['\x89\xD4'].Put(1,0,0);"),
          L("C:\\r\\l.txt"), L("\xEF\xBB\xBFSimulator Station List 2.00\n# key, name\n 'k2' , \"花水木\" , // a comment\n")},
         L("2: 0\n3: 10 sta=[花水木]0\n3: 10 sta=[花]0\n"), nullptr},
        {L("an ASCII map naming stations of a UTF-8 list: keys match whatever the files' encodings"),
         {L("C:\\r\\a.txt"), L("Simulator Map 2.02\nStation.Load('l.txt'); 0; Station['a'].Put(1,0,0); Station[A].Put(1,0,0);"),
          L("C:\\r\\l.txt"), L("Simulator Station List 2.00\nA, 北駅\n")},
         L("2: 0\n2: 0 sta=[北駅]0\n2: 0 sta=[北駅]0\n"), nullptr},
        {L("structures on the own track: Put, Put0, PutBetween, keys as texts"),
         {L("C:\\r\\t.txt"),
          L("simulator map 2.02\n5; Structure['a'].Put('0', -3, 0, 0); Structure['b'].Put0(0, 1, 25);\n"
            "Structure['c'].PutBetween(0, 1); Structure['d'].Put(2, 3); Structure.Load('x.txt');")},
         L("2: 5 freeobj=[-3]3\n2: 5 freeobj=[0]0\n3: 5 freeobj=[0]0\n3: 5\n3: 5\n"), nullptr},
    };
    for (const MapCase& c : cases) Check(c);

    // A scenario opens the route its Route line names (the first of a
    // weighted choice), relative to its folder; its title goes with the model.
    check::Section(L("map grammar: a scenario"));
    {
        // The scenario is opened in place of a map, and Run serves only m.txt, the first choice of
        // the weighted Route line. other.txt is never given.
        const MapCase c = {L("scenario"),
                           {L("C:\\s\\x.txt"),
                            L("Simulator Scenario 2.00\r\n# c\r\nTitle = 試験線\r\nRoute = maps\\m.txt * 2 | other.txt * 1\r\n"),
                            L("C:\\s\\maps\\m.txt"), L("Simulator Map 2.02\r\n10; SpeedLimit.End();")},
                           nullptr, nullptr};
        route::RouteModel model;
        Run(c, &model);
        const Text got = Dump(model);
        check::SameText(got.Get(), L("2/1: 10 limit=[解除]0\n"), L("statements of the route it names"));
        check::SameText(model.Title(), L("試験線"), L("its title"));
        // Exactly one file is expected: the scenario is not listed, and neither is the unchosen
        // route.
        check::Equal(model.FilesRead().Count(), 1, L("files read"));
        if (model.FilesRead().Count() == 1) check::SameText(model.FilesRead()[0], L("C:\\s\\maps\\m.txt"), L("the map's path"));
    }

    // Includes nest sixteen deep: the sixteenth file cannot include.
    check::Section(L("map grammar: includes sixteen deep"));
    {
        // Twenty files, each including the next, fit in MapFiles's 24 slots.
        check::MapFiles files;
        for (int32_t i = 0; i < 20; ++i) {
            orvane::TextBuilder path, text;
            path.Format(L("C:\\d\\d{}.txt"), i);
            text.Format(L("Simulator Map 2.02\n{}; Legacy.Pitch({});\ninclude 'd{}.txt';\n"), i * 10, i, i + 1);
            const Text p = path.Finish(), t = text.Finish();
            files.Add(p.Get(), t);
            // Each retained path is released again at the end of the block.
            files.paths[files.count - 1] = p.Retained();  // kept for the source's life
        }
        route::RouteModel model;
        route::ReadMapLayout(files.paths[0], files.Source(), &model);
        // d0 to d15 are read, one pitch statement each. The refused include is the one in d15, so
        // d16 to d19 are never opened.
        check::Equal(model.Count(), 16, L("files read, each with its statement"));
        check::Equal(model.ProblemCount(), 1, L("one problem"));
        if (model.ProblemCount() == 1) {
            check::Equal(model.ProblemAt(0).kind, route::kTooDeep, L("too deep"));
            check::SameText(model.FileName(model.ProblemAt(0).file), L("d15.txt"), L("in the sixteenth file"));
        }
        // This releases the retained paths kept in the slots.
        for (int32_t i = 0; i < files.count; ++i) RuntimeUnlockString(files.paths[i]);
    }

    // Expressions that would take the stack or the memory are not read: a
    // text doubled over and over, parentheses nested hundreds deep.
    check::Section(L("map grammar: bounds of expressions"));
    {
        orvane::TextBuilder text;
        text.Add(TextView(L("Simulator Map 2.02\n$a = 'abcdefgh';\n")));
        for (int32_t i = 0; i < 20; ++i) text.Add(TextView(L("$a = $a + $a;\n")));
        for (int32_t i = 0; i < 300; ++i) text.Add(TextView(L("(")));
        text.Add(TextView(L("1")));
        for (int32_t i = 0; i < 300; ++i) text.Add(TextView(L(")")));
        // Five levels of parentheses are read, so nesting as such is not refused, only depth.
        text.Add(TextView(L(";\n100; Curve.Begin(((((300)))));")));
        const Text map = text.Finish();
        check::MapFiles files;
        files.Add(L("C:\\e\\m.txt"), map);
        route::RouteModel model;
        route::ReadMapLayout(L("C:\\e\\m.txt"), files.Source(), &model);
        const Text got = Dump(model), problems = Problems(model);
        // Only the curve reaches the model. The assignment of $a makes no statement, and the
        // refused lines make none either.
        check::SameText(got.Get(), L("24: 100 curve=[300]300\n"), L("the statements that can be read"));
        // 8 bytes doubled 13 times are 64 KB: the 14th doubling is refused,
        // and every one after it.
        orvane::TextBuilder want;
        for (int32_t line = 16; line <= 22; ++line) want.Format(L("{} 0: $a = $a + $a;\n"), line);
        const Text wanted = want.Finish();
        check::True(TextView(problems).Before(wanted.Length()).SameAs(TextView(wanted)), L("the doublings refused"));
        check::Equal(model.ProblemCount(), 8, L("problems: seven doublings and the nesting"));
    }

    // The survey lists what reading found, in the opened file and in others.
    check::Section(L("map grammar: problems as the report lists them"));
    {
        const MapCase c = {L("report"),
                           {L("C:\\r\\main.txt"), L("Simulator Map 2.02\ninclude 'sub\\a.txt';\nCurve.Begin(;"),
                            L("C:\\r\\sub\\a.txt"), L("Simulator Map 2.02\n\n$x = $y;")},
                           nullptr, nullptr};
        route::RouteModel model;
        Run(c, &model);
        // The survey turns the model's problems into report lines with a file name and line
        // number.
        route::RouteSurvey survey(model);
        check::Equal(survey.ProblemCount(), 2, L("problems"));
        if (survey.ProblemCount() == 2) {
            // The included file is named by its path relative to the opened file's folder.
            // Problems in the opened file carry no name, and the expected order lists the included
            // file's problem first.
            check::SameText(survey.ProblemText(0), L("sub\\a.txt line 3: variable used before it is set: $x = $y;"), L("in an included file"));
            check::SameText(survey.ProblemText(1), L("line 3: statement not understood: Curve.Begin(;"), L("in the opened file"));
        }
    }
}
