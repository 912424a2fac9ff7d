// The layouts route files are written in: which one a file is taken for,
// and the normalised text each gives, as a table of files and tricky lines.
#include "route/LinesLayout.h"
#include "route/RouteEncoding.h"
#include "route/RouteLayouts.h"
#include "route/RouteSurvey.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"

namespace {

using orvane::Text;
using orvane::TextList;
using orvane::TextView;

// The lines of text (separated by LF) as the analysis reads them.
void LinesOf(StringValue* text, TextList* lines) {
    const TextView t(text);
    for (int32_t start = 0;;) {
        const int32_t lf = t.Find('\n', start);
        const Text line = t.Sub(start, (lf >= 0 ? lf : t.Length()) - start).ToText();
        lines->Add(line.Get());
        if (lf < 0) break;
        start = lf + 1;
    }
}

// Included files of the table: "part.csv", "self.csv" (which includes
// itself), "tenfold.csv" (which includes itself ten times) and "wide.csv"
// (a station of a million bytes, and itself twice); any other name cannot
// be read.
bool ReadIncluded(void*, StringValue* name, TextList* lines) {
    const TextView n(name);
    if (n.FindCaseless(TextView(L("part.csv"))) == 0) {
        LinesOf(L("0\n.Sta Inc;\n50, .Curve 300;0"), lines);
        return true;
    }
    if (n.FindCaseless(TextView(L("bad.csv"))) == 0) {
        LinesOf(L("0\n.Sta A;\n50, .Curve abc;0"), lines);
        return true;
    }
    if (n.FindCaseless(TextView(L("self.csv"))) == 0) {
        LinesOf(L("With Track\n.Sta Again;\n$Include(self.csv)"), lines);
        return true;
    }
    if (n.FindCaseless(TextView(L("wide.csv"))) == 0) {
        orvane::TextBuilder station;
        station.Add(TextView(L(".Sta ")));
        for (int32_t i = 0; i < 100000; ++i) station.Add(TextView(L("WideName10")));
        station.Add(TextView(L(";")));
        const Text line = station.Finish();
        LinesOf(L("With Track"), lines);
        lines->Add(line.Get());
        lines->Add(L("$Include(wide.csv),$Include(wide.csv)"));
        return true;
    }
    if (n.FindCaseless(TextView(L("tenfold.csv"))) == 0) {
        LinesOf(L("With Track\n.Sta Ten;\n$Include(tenfold.csv),$Include(tenfold.csv),$Include(tenfold.csv)\n"
                  "$Include(tenfold.csv),$Include(tenfold.csv),$Include(tenfold.csv),$Include(tenfold.csv)\n"
                  "$Include(tenfold.csv),$Include(tenfold.csv),$Include(tenfold.csv)"),
                lines);
        return true;
    }
    return false;
}

// The full path an include's name stands for, as the route's reading gives it.
Text PathOf(void*, StringValue* name) { return orvane::Join(L("C:\\route\\"), name); }

// What the observer saw, one "line N in FILE: TEXT" per statement.
// The normalised text of lines in the csv layout.
Text CsvText(const TextList& lines, const route::IncludeReader& includes) {
    route::RouteModel model;
    route::ReadCsvLayout(lines, includes, &model);
    return Text::Borrow(model.NormalisedText());
}

enum Layout : int32_t { kLines = int32_t(route::RouteLayout::kLines), kCsv, kRw };

struct Row {
    StringValue* name;
    StringValue* fileName;
    StringValue* file;
    int32_t layout;    // the layout the file is taken for
    StringValue* want; // the normalised text
};

void LayoutCase(const Row& r) {
    check::Section(orvane::Join(L("layout: "), r.name).Release());
    TextList lines;
    LinesOf(r.file, &lines);
    const route::RouteLayout layout = route::DetectLayout(r.fileName, lines);
    check::Equal(int32_t(layout), r.layout, L("layout taken"));
    route::IncludeReader includes;
    includes.read = &ReadIncluded;
    Text got;
    if (layout == route::RouteLayout::kCsv) {
        got = CsvText(lines, includes);
    } else if (layout == route::RouteLayout::kRw) {
        route::RouteModel model;
        route::ReadRwLayout(lines, &model);
        got = Text::Borrow(model.NormalisedText());
    } else {
        route::RouteNormaliser n;
        for (int32_t i = 0; i < lines.Count(); ++i) n.AddLine(lines[i]);
        got = n.Finish();
    }
    check::SameText(got.Get(), r.want, L("normalised text"));
}

}  // namespace

void LayoutChecks() {
    const Row rows[] = {
        {L("the published layout stays as it is"), L("a.csv"), L("1000,.curve 600;0,.pitch 5\n,.sta 駅;\nabc,.limit 80"),
         kLines, L("1000,.curve 600;0\r\n1000,.pitch 5\r\n1000,.sta 駅;\r\n1000,.limit 80\r\n")},
        {L("positions alone, statements on their own lines"), L("a.csv"),
         L("With Track\n0\n.Curve 600;0\n100\n.Sta A;"), kCsv, L("0,Track.Curve 600;0\r\n100,Track.Sta A;\r\n")},
        {L("a position with a point and nothing behind it"), L("a.csv"), L("With Track\n8400.\n.Limit 80"), kCsv,
         L("8400,Track.Limit 80\r\n")},
        {L("a line that begins with a comma"), L("a.csv"), L("With Track\n,.freeobj 0;1;3"), kCsv,
         L("0,Track.freeobj 0;1;3\r\n")},
        {L("empty expressions and blanks"), L("a.csv"), L("With Track\n  200 ,,, .Pitch 5 ,,\t"), kCsv,
         L("200,Track.Pitch 5\r\n")},
        {L("comments inside a line"), L("a.csv"), L("With Track\n300, ;.Sta Hidden, .Sta Shown;\n; .Sta Gone"), kCsv,
         L("300,Track.Sta Shown;\r\n")},
        {L("$Chr stands for its character after the split"), L("a.csv"), L("With Track\n400, .Sta A$Chr(44)B;"),
         kCsv, L("400,Track.Sta A,B;\r\n")},
        {L("With switches namespaces: a Structure.FreeObj is not a lineside object"), L("a.csv"),
         L("With Structure\n.FreeObj 0;pole.x\nWITH track\n500\n.FreeObj 0;0;1\nTrain.Timetable x"), kCsv,
         L("500,track.FreeObj 0;0;1\r\n")},
        {L("an include with an offset"), L("a.csv"), L("With Track\n$Include(part.csv:1000)\n.Sta Back;"), kCsv,
         L("1000,Track.Sta Inc;\r\n1050,Track.Curve 300;0\r\n1050,Track.Sta Back;\r\n")},
        {L("a file that includes itself ends; one that cannot be read is left out"), L("a.csv"),
         L("With Track\n$Include(self.csv)\n$Include(missing.csv)"), kCsv,
         L("0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n"
           "0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n0,Track.Sta Again;\r\n")},
        {L("positions out of order are read in the order of their positions"), L("a.csv"),
         L("With Track\n200\n.Sta B;\n100\n.Sta A;\n200,.Sta C;"), kCsv,
         L("100,Track.Sta A;\r\n200,Track.Sta B;\r\n200,Track.Sta C;\r\n")},
        {L("the call form of a statement"), L("a.csv"), L("With Track\nTrack.Curve(600;0)\n10,Track.Sta(Foo (East);1)"), kCsv,
         L("0,Track.Curve 600;0\r\n10,Track.Sta Foo (East);1\r\n")},
        {L("a .rw file"), L("line.RW"),
         L("[Railway]\n0 @Curve(600, 0) @Station(Foo (East), 1, 2) ; @Pitch(9)\n100 @Pitch(5) @Marker(x)\n"
           "@Limit(80)\n[Signal]\n200 @Curve(1, 1)"),
         kRw, L("0,Track.Curve 600;0\r\n0,Track.Sta Foo (East);1;2\r\n100,Track.Pitch 5\r\n100,Track.Limit 80\r\n")},
        {L("a [Railway] section makes an rw file whatever its name"), L("line.txt"),
         L("; routes\n [railway] \n50 @Sta(X)"), kRw, L("50,Track.Sta X\r\n")},
    };
    for (const Row& r : rows) LayoutCase(r);

    // Each statement of the model knows its line and file.
    check::Section(L("layout: lines and files of the statements"));
    TextList lines;
    LinesOf(L("With Track\n$Include(part.csv:10)\n20\n.Sta Main;"), &lines);
    route::IncludeReader includes;
    includes.read = &ReadIncluded;
    route::RouteModel model;
    route::ReadCsvLayout(lines, includes, &model);
    orvane::TextBuilder seen;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const route::Statement& s = model[i];
        StringValue* file = model.FileName(s.file);
        seen.Format(L("{} {}: {}\n"), s.number, file ? file : L("-"), model.View(s.line));
    }
    Text got = seen.Finish();
    check::SameText(got.Get(), L("2 part.csv: 10,Track.Sta Inc;\n4 -: 20,Track.Sta Main;\n3 part.csv: 60,Track.Curve 300;0\n"),
                    L("lines seen"));

    // The files read besides the route's (the files a viewer follows): each
    // included file once by its full path, in the order first read, however
    // often and in whatever case it is named; one that cannot be read is not
    // among them. Without paths there are none.
    check::Section(L("layout: the files the includes read"));
    {
        TextList read;
        LinesOf(L("With Track\n$Include(part.csv)\n$Include(missing.csv)\n$Include(self.csv),$Include(PART.CSV:100)"),
                &read);
        route::IncludeReader withPaths = includes;
        withPaths.path = &PathOf;
        const struct {
            StringValue* name;
            const route::IncludeReader* reader;
            StringValue* want;
        } cases[] = {
            {L("with paths"), &withPaths, L("C:\\route\\part.csv\nC:\\route\\self.csv\n")},
            {L("without paths"), &includes, nullptr},
        };
        for (const auto& c : cases) {
            route::RouteModel filesModel;
            route::ReadCsvLayout(read, *c.reader, &filesModel);
            orvane::TextBuilder paths;
            for (int32_t i = 0; i < filesModel.FilesRead().Count(); ++i) paths.Format(L("{}\n"), filesModel.FilesRead()[i]);
            const Text got = paths.Finish();
            check::SameText(got.Get(), c.want, c.name);
        }
    }

    // The survey of the model names an included file's problem by its file
    // and line.
    check::Section(L("layout: a problem in an included file"));
    TextList withBad;
    LinesOf(L("With Track\n$Include(bad.csv:100)"), &withBad);
    route::RouteModel badModel;
    route::ReadCsvLayout(withBad, includes, &badModel);
    const route::RouteSurvey survey(badModel);
    check::Equal(survey.ProblemCount(), 1, L("one problem"));
    if (survey.ProblemCount() == 1) {
        check::SameText(survey.ProblemText(0), L("bad.csv line 3: not a number: Track.Curve abc;0"), L("its text"));
        check::Near(survey.ProblemDistance(0), 150, 0, L("its distance"));
    }

    // A file that includes itself ten times would be read 10^8 times at the
    // depth includes end: what includes read in all ends first, after 1024
    // files, each bringing its one station.
    check::Section(L("layout: a file that includes itself many times ends"));
    TextList many;
    LinesOf(L("With Track\n$Include(tenfold.csv)"), &many);
    const Text manyText = CsvText(many, includes);
    int32_t stations = 0;
    const TextView all(manyText), station(L("Track.Sta Ten;"));
    for (int32_t at = all.Find(station); at >= 0; at = all.Find(station, at + 1)) ++stations;
    check::Equal(stations, 1024, L("stations read through the includes"));

    // One that includes itself twice and holds a line of a million bytes:
    // 511 reads, 511 MB; what includes read in all ends at 4 MB, four files.
    check::Section(L("layout: a long file that includes itself ends"));
    TextList wide;
    LinesOf(L("With Track\n$Include(wide.csv)"), &wide);
    const Text wideText = CsvText(wide, includes);
    const TextView wideAll(wideText), wideStation(L("Track.Sta WideName10"));
    int32_t wideStations = 0;
    for (int32_t at = wideAll.Find(wideStation); at >= 0; at = wideAll.Find(wideStation, at + 1)) ++wideStations;
    check::Equal(wideStations, 4, L("stations of a million bytes read through the includes"));
}

namespace {

struct EncodingRow {
    StringValue* name;
    StringValue* bytes;  // the file's bytes (the literal's tag is not used)
    int32_t encoding;    // route::RouteEncoding
    StringValue* want;   // the lines in UTF-8, each followed by LF
};

}  // namespace

void EncodingChecks() {
    using route::RouteEncoding;
    const EncodingRow rows[] = {
        {L("Shift_JIS"), L("0,.sta \x89\xD4\x90\x85\x96\xD8;\r\n100,.curve 600;0"), int32_t(RouteEncoding::kShiftJis),
         L("0,.sta 花水木;\n100,.curve 600;0\n")},
        {L("UTF-8 with its mark"), L("\xEF\xBB\xBF" "0,.sta 花水木;\n100"), int32_t(RouteEncoding::kUtf8),
         L("0,.sta 花水木;\n100\n")},
        {L("UTF-8 without a mark"), L("0,.sta 花水木;\r\r\n"), int32_t(RouteEncoding::kUtf8), L("0,.sta 花水木;\n\n")},
        {L("ASCII is read as it always was"), L("0,.sta A;\n"), int32_t(RouteEncoding::kShiftJis), L("0,.sta A;\n")},
        {L("invalid UTF-8 falls back to Shift_JIS"), L("0,.sta \xC3\xA9\x89\xD4;"), int32_t(RouteEncoding::kShiftJis),
         L("0,.sta ﾃｩ花;\n")},
        {L("an overlong form is not UTF-8"), L("0,.sta \xC0\xAF"), int32_t(RouteEncoding::kShiftJis), nullptr},
        {L("UTF-16 little endian"), L("\xFF\xFE" "0\0,\0.\0s\0t\0a\0 \0\xB1\x82;\0\r\0\n\0" "1\0"),
         int32_t(RouteEncoding::kUtf16Little), L("0,.sta 花;\n1\n")},
        {L("UTF-16 big endian"), L("\xFE\xFF\0" "0\0,\0.\0s\0t\0a\0 \x82\xB1\0;"), int32_t(RouteEncoding::kUtf16Big),
         L("0,.sta 花;\n")},
        {L("UTF-16 cut in the middle of a unit"), L("\xFF\xFE" "9\0\n\0" "8"), int32_t(RouteEncoding::kUtf16Little),
         L("9\n")},
    };
    for (const EncodingRow& r : rows) {
        check::Section(orvane::Join(L("encoding: "), r.name).Release());
        const TextView bytes(r.bytes->text + 1, r.bytes->length, kEncodingUnknown);
        check::Equal(int32_t(route::EncodingOfBytes(bytes)), r.encoding, L("encoding told"));
        if (!r.want) continue;
        TextList lines;
        route::LinesOfBytes(bytes, &lines);
        orvane::TextBuilder got;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            got.Add(lines[i]);
            got.Add(TextView(L("\n")));
        }
        const Text text = got.Finish();
        check::SameText(text.Get(), r.want, L("lines"));
    }
}
