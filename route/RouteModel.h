// One route as read, whatever its layout: its statements in the order the
// walk takes them, each with its distance, the keywords it holds, their
// arguments (the texts as read, the numbers read from them) and the file and
// line it came from. Every stage (the walk, the survey, the stations, the
// fit, the pointer's index, the report) reads the route from here; the file
// is read once.
//
// A statement is one line "distance,statement" of the normalised text (the
// text the window keeps as CurrentRouteData); its keywords and arguments are
// read from that whole line by RouteLine's rules, once, when the model is made.
#pragma once

#include "route/Ease.h"
#include "route/RouteText.h"

namespace route {

// Keywords a statement holds (bits of Statement::kinds).
enum StatementKind : uint8_t {
    kCurveStatement = 1,
    kPitchStatement = 2,
    kLimitStatement = 4,
    kStaStatement = 8,
    kFreeObjStatement = 16,
    // The newer map grammar's own: a turn of the heading at the statement,
    // and a transition from the statement to the next control point of its
    // curve or gradient.
    kTurnStatement = 32,
    kEaseStatement = 64,
};

// Bytes of the model: at >= 0 in its normalised text, else at ~at in the
// texts it keeps beside (arguments lowered or trimmed by the runtime,
// distance lines without statements).
struct TextSpan {
    int32_t at = 0, length = 0;
};

// An argument of a statement: its text and the number read from it.
//   curve:   the radius as written (lower-cased, trimmed); the radius, sane
//   pitch:   the gradient as written (lower-cased, untrimmed); the gradient, sane
//   limit:   the first ";" field behind the keyword, as read, trimmed
//   sta:     the station's name, the same way
//   freeobj: the third ";" field behind the keyword, as read, untrimmed
//            (empty when there is none); the offset, sane (0 for none)
// Statements of the newer map grammar are read by its own reader, which
// gives their arguments as the walk takes them: a radius (0 straight) or
// gradient of the piece that follows, with its value as written for the
// mark; a limit's or station's text; a structure's offset to the left (the
// grammar counts it to the right); a turn in radians; an ease (EaseOf).
struct Argument {
    TextSpan text;
    double number = 0;
};

struct Statement {
    TextSpan line;         // "distance,statement"; for a distance line without statements its distance text
    double read = 0;       // what StringVal reads from the distance text
    int32_t distance = 0;  // the walk's distance: read, truncated into the 32-bit range
    int32_t number = 0;    // the 1-based line of the file it came from
    uint16_t file = 0;     // 0: the route file, k: the k-th included file
    uint8_t kinds = 0;     // StatementKind bits
    uint8_t flags = 0;     // kDistanceLine, kNoStatement
    int32_t arguments = 0; // the first of its arguments, one for each kind held, in the order of the bits

    // The statement's file line begins a distance (the distance layout): its
    // first field holds a number.
    static constexpr uint8_t kDistanceLine = 1;
    // A distance line without statements: it sets the distance and nothing
    // is walked.
    static constexpr uint8_t kNoStatement = 2;
    // A control point that only shapes the track or the gradient: no mark.
    static constexpr uint8_t kNoMark = 4;

    bool Holds(StatementKind k) const { return (kinds & k) != 0; }
};
static_assert(sizeof(Statement) == 32, "a statement is small: a route holds hundreds of thousands");

class RouteModel {
public:
    RouteModel() = default;
    RouteModel(const RouteModel&) = delete;
    RouteModel& operator=(const RouteModel&) = delete;

    int32_t Count() const { return statements_.Count(); }
    const Statement& operator[](int32_t i) const { return statements_[i]; }
    // The argument of a kind the statement holds.
    const Argument& ArgumentOf(const Statement& s, StatementKind k) const {
        int32_t before = 0;
        for (uint32_t bits = s.kinds & (k - 1u); bits; bits &= bits - 1) ++before;
        return arguments_[s.arguments + before];
    }
    // Its text.
    TextView ArgumentText(const Statement& s, StatementKind k) const { return View(ArgumentOf(s, k).text); }
    // The transition that begins at a statement holding kEaseStatement.
    const Ease& EaseOf(const Statement& s) const { return eases_[int32_t(ArgumentOf(s, kEaseStatement).number)]; }

    // Whether the route was read by the newer map grammar's reader: its
    // distances are taken as read rather than in whole metres, and its
    // arguments were checked as they were read.
    bool MapGrammar() const { return mapGrammar_; }
    // A statement's distance as the walk takes it.
    double DistanceOf(const Statement& s) const { return mapGrammar_ ? s.read : double(s.distance); }

    // Problems found while reading (the newer map grammar finds them; the
    // survey finds those of the other layouts): where and what.
    struct Problem {
        int32_t number;    // the line, from 1
        int32_t file;      // 0: the route file, k: FileName(k)
        double distance;   // the distance in force there
        int32_t kind;      // a ReadProblem
        int32_t unused;
    };
    int32_t ProblemCount() const { return problems_.Count(); }
    const Problem& ProblemAt(int32_t i) const { return problems_[i]; }
    // The line of problem i as read (UTF-8).
    StringValue* ProblemLine(int32_t i) const { return problemLines_[i]; }

    // The bytes of a span, as ASCII or UTF-8.
    TextView View(const TextSpan& span) const;
    // The statement's text behind its distance ("" for a distance line alone).
    TextView StatementText(const Statement& s) const;
    // The distance as written.
    TextView DistanceText(const Statement& s) const;

    // The normalised text: every statement as a line "distance,statement"
    // ending in CR LF, in the order of the walk.
    StringValue* NormalisedText() const { return text_.Get(); }

    // Whether the statements were placed by their positions (the simulator's
    // layouts) rather than taken in the order of distance lines.
    bool Placed() const { return placed_; }
    // The name of included file k (from 1), as the including file wrote it.
    StringValue* FileName(int32_t file) const { return file > 0 && file <= files_.Count() ? files_[file - 1] : nullptr; }
    // Every file the route read besides the opened one (includes, station
    // lists, the map a scenario names), as full paths, in the order read.
    const orvane::TextList& FilesRead() const { return filesRead_; }
    // The title a scenario file gives the route; nil when there is none.
    StringValue* Title() const { return title_.Get(); }

    // Line n (from 1) of the route file as read (UTF-8); nil when there is none.
    StringValue* SourceLine(int32_t n) const { return n > 0 && n <= lines_.Count() ? lines_[n - 1] : nullptr; }

    // The two models trade what they hold.
    void Swap(RouteModel& other);

private:
    friend class RouteModelBuilder;

    Text text_, beside_;
    uint32_t besideEncoding_ = kEncodingASCII;  // of views beside the text
    orvane::Array<Statement> statements_;
    orvane::Array<Argument> arguments_;
    orvane::Array<Ease> eases_;
    orvane::Array<Problem> problems_;
    orvane::TextList files_, lines_, filesRead_, problemLines_;
    Text title_;
    bool placed_ = false, mapGrammar_ = false;
};

// What reading can find wrong (RouteModel::Problem::kind).
enum ReadProblem : int32_t {
    kUnreadableStatement,   // the grammar cannot read it
    kUnsetVariable,         // a variable used before it is set
    kMissingFile,           // an include or list that cannot be read
    kNotANumberArgument,    // an argument of a drawn statement that is no number
    kMissingArgument,       // a drawn statement without the argument it needs
    kTooDeep,               // an include nested too deep, or beyond the bounds
    kIncludesItself,        // a file that includes itself
};

// Makes a model: the layouts hand over their statements in the order of the
// walk, each read (its keywords and arguments) as it comes; Finish hands the
// model over.
class RouteModelBuilder {
public:
    // A statement at the distance written as distanceText.
    void Add(const TextView& distanceText, const TextView& statement, int32_t file, int32_t number, uint8_t flags);
    // A distance line without statements.
    void AddDistance(const TextView& distanceText, int32_t number);
    // A whole line of the normalised text, as the walk takes it (a view of
    // the given text, when there is one).
    void AddLine(const TextView& line);
    // Room for this many statements more: a layout that knows how many it
    // will add asks once.
    void Expect(int32_t statements);
    // Included file k is the k-th named.
    void AddFile(StringValue* name) { files_.Add(name); }

    // A statement whose grammar reads it by its own rules: no keyword is
    // looked for; Give hands its arguments over, in the order of the kinds'
    // bits (an argument's text is kept beside the normalised text).
    void AddGiven(const TextView& distanceText, double distance, const TextView& statement, int32_t file, int32_t number,
                  uint8_t flags);
    void Give(StatementKind kind, const TextView& text, double number);
    void GiveEase(const Ease& ease);
    // A problem found while reading.
    void AddProblem(const RouteModel::Problem& problem, const TextView& line);
    // A file read besides the route file (its full path), the title a
    // scenario gives.
    void AddFileRead(StringValue* path) { filesRead_.Add(path); }
    void SetTitle(const TextView& title) { title_ = title.ToText(); }
    // The route is read by the newer map grammar's reader.
    void MapGrammar() { mapGrammar_ = true; }

    // The model made (what it held before is gone); the route file's lines
    // (lines, emptied) are kept with it, placed tells the layout.
    void Finish(RouteModel* model, orvane::TextList* lines, bool placed);

private:
    class Reader;
    friend void ModelOfRouteData(StringValue* routeData, RouteModel* model);

    bool SameAsLastDistance(const TextView& distanceText) const;
    // The line "distance,statement" and its line end into the text; its span.
    TextSpan AddLineText(const TextView& distanceText, const TextView& statement);

    Text given_;  // the normalised text whose lines AddLine takes, when given
    // The distance text Add read last (when short), its number and whether
    // it holds a keyword.
    static constexpr int32_t kKeptDistance = 32;
    uint8_t lastDistance_[kKeptDistance] = {};
    int32_t lastDistanceLength_ = -1;
    double lastRead_ = 0;
    bool lastHoldsKeyword_ = false;
    orvane::TextBuilder text_, beside_;
    orvane::Array<Statement> statements_;
    orvane::Array<Argument> arguments_;
    orvane::Array<Ease> eases_;
    orvane::Array<RouteModel::Problem> problems_;
    orvane::TextList files_, filesRead_, problemLines_;
    Text title_;
    bool mapGrammar_ = false;
};

// The model of a normalised route text (as CurrentRouteData holds it): one
// statement for each line the walk takes, the text itself its normalised
// text. Linear in the text.
void ModelOfRouteData(StringValue* routeData, RouteModel* model);

}  // namespace route
