/*
 * Reads a route file into a RouteModel by picking a layout and handing the file's content to that
 * layout's reader. Map files are read from their raw bytes, and every other layout from the bytes
 * split into lines. For kAuto the map layout is tried on the bytes first, and other layouts are
 * then detected from the path and lines. Map and CSV readers reach further files through callback
 * structs whose context objects live on ReadRoute's stack, so they are valid only for that one
 * call.
 */
#include "route/RouteReading.h"

#include "route/LinesLayout.h"
#include "route/MapLayout.h"
#include "route/RouteEncoding.h"
#include "route/RouteLayouts.h"

namespace route {

namespace {

// Files named by $Include, beside the route file.
struct BesideTheRoute {
    Text folder;  // the route's folder with its trailing backslash

    static bool Read(void* context, StringValue* name, orvane::TextList* lines) {
        const Text path = Path(context, name);
        // By its path as named (a folder item for each would cost its
        // long-name form and more).
        StringValue* read = nullptr;
        // The file's bytes are adopted whether or not the read succeeded; lines are produced only
        // on success.
        const bool done = RuntimeReadFileBytes(path.Get(), &read) != 0;
        const Text bytes = Text::Adopt(read);
        if (done) LinesOfBytes(TextView(bytes), lines);
        return done;
    }
    static Text Path(void* context, StringValue* name) {
        return Join(static_cast<const BesideTheRoute*>(context)->folder.Get(), name);
    }
};

// Keeps everything up to and including the last slash or backslash, for example "C:\r\a.csv" gives
// "C:\r\". A path with no separator leaves slash at -1, so Before(0) yields empty text.
Text FolderOf(ObjectHeader* file) {
    const Text path = Text::Adopt(fileAbsolutePathGetter(file, 0));
    const TextView p(path);
    int32_t slash = -1;
    for (int32_t i = 0; i < p.Length(); ++i)
        if (p[i] == '\\' || p[i] == '/') slash = i;
    return p.Before(slash + 1).ToText();
}

// The opened file's bytes, read already; every other file from the file system.
struct OpenedFile {
    StringValue* path;
    const Text* bytes;

    static bool Read(void* context, StringValue* path, Text* bytes) {
        const OpenedFile* self = static_cast<const OpenedFile*>(context);
        // The map's own file is served from the bytes already read, matched without regard to
        // case; any other path named by the map falls through to the file system.
        if (orvane::SameCaseless(TextView(path), TextView(self->path))) {
            *bytes = *self->bytes;
            return true;
        }
        const MapSource files = FileSystemSource();
        return files.read(files.context, path, bytes);
    }
};

}  // namespace

AnalysisOutcome ReadRoute(ObjectHeader* file, RouteModel* model, RouteLayout layout) {
    if (!file) return AnalysisOutcome::kNoFile;
    Text bytes;
    if (!ReadFileBytes(file, &bytes)) return AnalysisOutcome::kNotOpened;
    const Text path = Text::Adopt(fileAbsolutePathGetter(file, 0));
    orvane::TextList lines;
    // Map detection looks at the raw bytes, and only for kAuto; an explicit kMap skips line
    // splitting altogether.
    if (layout == RouteLayout::kAuto && IsMapFile(TextView(bytes))) {
        layout = RouteLayout::kMap;
    } else if (layout != RouteLayout::kMap) {
        LinesOfBytes(TextView(bytes), &lines);
        if (layout == RouteLayout::kAuto) layout = DetectLayout(path.Get(), lines);
    }
    if (layout == RouteLayout::kMap) {
        OpenedFile opened{path.Get(), &bytes};
        MapSource source;
        source.read = &OpenedFile::Read;
        source.context = &opened;
        ReadMapLayout(path.Get(), source, model);
    } else if (layout == RouteLayout::kCsv) {
        BesideTheRoute beside{FolderOf(file)};
        IncludeReader includes;
        includes.read = &BesideTheRoute::Read;
        includes.path = &BesideTheRoute::Path;
        includes.context = &beside;
        ReadCsvLayout(lines, includes, model);
    } else if (layout == RouteLayout::kRw) {
        ReadRwLayout(lines, model);
    } else {
        // Any layout not handled above goes through the normaliser, which is told all lines up
        // front and then fed them one at a time, yielding to the runtime's background work after
        // each.
        RouteNormaliser normaliser;
        normaliser.Expect(lines);
        for (int32_t i = 0; i < lines.Count(); ++i) {
            normaliser.AddLine(lines[i]);
            RuntimeBackgroundTask();
        }
        normaliser.Finish(model);
    }
    // kDone is returned whatever the layout reader found; only a missing or unopenable file
    // changes the outcome.
    return AnalysisOutcome::kDone;
}

}  // namespace route
