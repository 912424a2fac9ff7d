/*
 * Makes each window's Window1State on first request in runtime memory and attaches it to the
 * window, with ReleaseState as the routine that destroys it and frees that memory.
 */
#include "routeviewer/Window1State.h"

#include <new>

#include "orvane/classbuild.h"

namespace viewer {

namespace {

void __cdecl ReleaseState(void* data) {
    Window1State* state = static_cast<Window1State*>(data);
    // The state was built with placement new, so its destructor is called explicitly before the
    // memory goes back to the runtime.
    state->~Window1State();
    RuntimeDisposeMemory(state);
}

}  // namespace

Window1State* StateOf(ObjectHeader* window) {
    if (!window) return nullptr;
    if (void* kept = RuntimeObjectAttached(window)) return static_cast<Window1State*>(kept);
    void* memory = RuntimeNewMemory(sizeof(Window1State));
    if (!memory) return nullptr;
    Window1State* state = new (memory) Window1State;
    RuntimeObjectAttach(window, state, orvane::Routine(&ReleaseState));
    // Returns what the runtime now holds attached to the window, not the local pointer.
    return static_cast<Window1State*>(RuntimeObjectAttached(window));
}

}  // namespace viewer
