#include "route/MapLayout.h"

namespace route {

namespace {

bool ReadFromFileSystem(void*, StringValue* path, Text* bytes) {
    Object file = Object::Adopt(RuntimeGetFolderItem(path));
    if (!file) return false;
    Object stream = Object::Adopt(FolderItemOpenTextFile(file.Get()));
    if (!stream) return false;
    *bytes = Text::Adopt(TextInputStreamReadAll(stream.Get(), nullptr));
    TextInputStreamClose(stream.Get());
    return true;
}

}  // namespace

MapSource FileSystemSource() {
    MapSource s;
    s.read = &ReadFromFileSystem;
    return s;
}

void ReadMapLayout(StringValue*, const MapSource&, RouteModel* model) {
    RouteModelBuilder out;
    out.Finish(model, nullptr, true);
}

}  // namespace route
