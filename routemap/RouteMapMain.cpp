// OrvaneRouteMap: writes the map of a route file to an image, exactly as the
// viewer's canvas shows it after opening the file with the same settings,
// without showing a window.
#include "orvane/literal.h"
#include "routemap/BmpWriter.h"
#include "routemap/CommandArguments.h"
#include "route/GradientProfile.h"
#include "route/MapView.h"
#include "route/RouteReading.h"
#include "routemap/RouteMapOptions.h"
#include "route/Stations.h"
#include "route/TrackFit.h"
#include "route/RouteSurvey.h"
#include "route/RouteWalk.h"

namespace route {
namespace {

ORVANE_LITERAL(kPrefix, "OrvaneRouteMap: ");
ORVANE_LITERAL(kNewLine, "\n");
ORVANE_LITERAL(kSeeHelp, "\nTry OrvaneRouteMap.exe --help\n");
ORVANE_LITERAL(kNoRoute, "cannot read the route file: ");
ORVANE_LITERAL(kNoImage, "cannot write the image: ");
ORVANE_LITERAL(kNoProfile, "cannot write the profile: ");
ORVANE_LITERAL(kNoPicture, "cannot make a picture of that size");
ORVANE_LITERAL(kHelp,
    "usage: OrvaneRouteMap.exe ROUTE.csv|ROUTE.txt OUT.bmp|OUT.png [options]\n"
    "Writes the map of a route file as the viewer shows it after File > Open.\n"
    "  --size WxH          canvas size in pixels (default 656x465, at most 8192x8192)\n"
    "  --scale N           scale slider value, -200 to 50 (default -100: 0.1 pixel per metre)\n"
    "  --start METRES      start distance (default 0)\n"
    "  --angle DEGREES     start direction (default 0)\n"
    "  --origin X,Y        the start point in pixels (default 50,(height+53)/2, the viewer's)\n"
    "  --no-curve          no curve marks (curves still shape the track)\n"
    "  --no-pitch          no gradient marks\n"
    "  --no-limit          no speed-limit marks\n"
    "  --no-sta            no station marks\n"
    "  --freeobj           crosses for lineside objects\n"
    "  --profile FILE.bmp  also write the gradient profile (PNG for a name ending in .png)\n"
    "  --report            print a summary of the route on standard output\n"
    "  --fit               the whole track fitted to the canvas, as the viewer's Ctrl+0 does: the largest\n"
    "                      scale at which it keeps 20 pixels from every edge (-200 if none), centred;\n"
    "                      replaces --scale and the start point\n"
    "  --layout L          how the route file is written: auto (default: from its name and lines),\n"
    "                      lines (distance,statement,...), csv (the simulator's own layout), rw,\n"
    "                      map (the map grammar: \"<name> Map 2.xx\", or a scenario naming its map)\n"
    "  --help              this text\n"
    "Exit codes: 0 done, 2 bad arguments, 3 route file missing or unreadable,\n"
    "4 image not writable. Nothing is written on failure.\n");

// Every message goes to standard error as one line prefixed with the program name; b stays null
// when there is no detail.
void Say(StringValue* a, StringValue* b = nullptr) {
    RuntimeStdErrWrite(ORVANE_STR(kPrefix));
    RuntimeStdErrWrite(a);
    RuntimeStdErrWrite(b);
    RuntimeStdErrWrite(ORVANE_STR(kNewLine));
}

// Reports the message and hands back the exit code, so a failure can be returned in one statement.
int32_t Fail(int32_t code, StringValue* a, StringValue* b = nullptr) {
    Say(a, b);
    return code;
}

// A picture into an output file: PNG when the path ends in ".png" (in any
// case), BMP otherwise.
bool WritePicture(void* file, StringValue* path, ObjectHeader* picture, int32_t width, int32_t height) {
    const TextView p(path), png(ORVANE_TEXT(".png"));
    // Only the last four bytes are compared, without regard to case: OUT.PNG and a.Png are written
    // as PNG, out.png.bmp as BMP.
    const bool asPng = p.Length() >= png.Length() && p.From(p.Length() - png.Length()).FindCaseless(png) == 0;
    return asPng ? RuntimePictureWritePng(picture, file) != 0 : WriteBmp(file, picture, width, height);
}

// Every output is written completely or not at all: both files are kept
// only when both were written.
int32_t WriteImages(const MapOptions& options, ObjectHeader* canvas, ObjectHeader* profile) {
    Text imagePath = AbsolutePath(options.imagePath);
    // Both output files are created before anything is written, so a failure to create the second
    // can still drop the first.
    void* image = RuntimeOutputFileCreate(imagePath.Get());
    if (!image) return Fail(kExitNoImage, ORVANE_STR(kNoImage), options.imagePath);
    void* profileFile = nullptr;
    if (profile) {
        Text profilePath = AbsolutePath(options.profilePath);
        profileFile = RuntimeOutputFileCreate(profilePath.Get());
        if (!profileFile) {
            // The map file is closed with keep 0, so it is not kept.
            RuntimeOutputFileClose(image, 0);
            return Fail(kExitNoImage, ORVANE_STR(kNoProfile), options.profilePath);
        }
    }
    const bool mapOk = WritePicture(image, options.imagePath, canvas, options.width, options.height);
    const bool profileOk =
        !profile || WritePicture(profileFile, options.profilePath, profile, options.width, options.height);
    // keep is passed to both closes, so a failure in either picture drops both files.
    const bool keep = mapOk && profileOk;
    const bool mapKept = RuntimeOutputFileClose(image, keep) != 0;
    const bool profileKept = !profile || RuntimeOutputFileClose(profileFile, keep) != 0;
    // A file that could not be kept on close is reported the same way as one that could not be
    // written.
    if (!mapOk || !mapKept) return Fail(kExitNoImage, ORVANE_STR(kNoImage), options.imagePath);
    if (!profileOk || !profileKept) return Fail(kExitNoImage, ORVANE_STR(kNoProfile), options.profilePath);
    return kExitDone;
}

int32_t Run() {
    CommandArguments args;
    Text line = Text::Adopt(SystemGetCommandLine());
    MapOptions options;
    Text problem;
    // ParseMapOptions is reached only when Parse succeeded.
    if (!args.Parse(line.Get()) || !ParseMapOptions(args, &options, &problem)) {
        Say(problem.Get());
        RuntimeStdErrWrite(ORVANE_STR(kSeeHelp));
        return kExitBadArguments;
    }
    // --help is answered before any path is checked, so it needs no route or image.
    if (options.help) {
        RuntimeStdOutWrite(ORVANE_STR(kHelp));
        return kExitDone;
    }

    Text routePath = AbsolutePath(options.routePath);
    Object file = Object::Adopt(RuntimeGetFolderItem(routePath.Get()));
    // A missing path and a folder are both reported as an unreadable route file (exit 3).
    if (!file || !fileExistsGetter(file.Get(), 0) || fileDirectoryGetter(file.Get(), 0))
        return Fail(kExitNoRoute, ORVANE_STR(kNoRoute), options.routePath);
    RouteModel model;
    if (ReadRoute(file.Get(), &model, options.layout) != AnalysisOutcome::kDone)
        return Fail(kExitNoRoute, ORVANE_STR(kNoRoute), options.routePath);

    // The canvas, whose Graphics measures labels and receives the map.
    Object canvas = Object::Adopt(newPicture(options.width, options.height, 32));
    Object buffer = BlackOut(options.width, options.height);
    Object canvasGraphics = Object::Adopt(canvas ? pictureGraphicsGetter(canvas.Get(), 0) : nullptr);
    if (!canvas || !buffer || !canvasGraphics) return Fail(kExitNoImage, ORVANE_STR(kNoPicture));
    // The font is set on the canvas Graphics before that Graphics is handed to the walk as its
    // measure below.
    UseLabelFont(canvasGraphics.Get());

    // A copy of the parsed walk settings, so that --fit can replace the scale and start point
    // without touching options.
    WalkInputs in = options.walk;
    in.measure = canvasGraphics.Get();
    if (options.fit) {
        TrackFit fit;
        // When FitTrack fails, the scale and start point from the command line stay in force.
        if (FitTrack(MeasureTrack(model, in), options.width, options.height, &fit)) {
            in.scaleValue = fit.scaleValue;
            in.startX = fit.startX;
            in.startY = fit.startY;
        }
    }
    // The route is drawn as a group and rendered into the black buffer from its top-left corner.
    // The buffer then goes to DrawMap with the file's absolute path and the scale in use.
    Object group = DrawRoute(model, in);
    RenderRoute(buffer.Get(), group.Get(), 0, 0);
    Text path = Text::Adopt(fileAbsolutePathGetter(file.Get(), 0));
    DrawMap(canvasGraphics.Get(), buffer.Get(), path.Get(), in.scaleValue, options.width, options.height);

    const RouteSurvey survey(model);  // for the report and the profile
    Object profile;
    // The profile is made at the canvas size, and only when --profile was given.
    if (options.profilePath) {
        profile = DrawGradientProfile(survey, options.width, options.height);
        if (!profile) return Fail(kExitNoImage, ORVANE_STR(kNoPicture));
    }
    const int32_t code = WriteImages(options, canvas.Get(), profile.Get());
    // The report is printed only after both files were written and kept.
    if (code == kExitDone && options.report) PrintRouteReport(survey, path.Get());
    return code;
}

}  // namespace
}  // namespace route

// The exit code is set from Run before RuntimeExit; the 0 returned afterwards is not that code.
extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    RuntimeSetExitCode(route::Run());
    RuntimeExit();
    return 0;
}
