/*
 * Runs the runtime's event loop: each iteration releases held panes, prepares the windows, takes
 * one message (waiting in GetMessage unless a pane follows the held mouse button), dispatches it,
 * then runs the deferred updates and the periodic pass. Periodic tasks fire two ways: by their own
 * Windows timer on the hidden timer window (WM_TIMER, then DispatchRuntimeTimer, then
 * FireTasksOfTimer), and by RunPeriodicPass from the loop or from background calls, which compares
 * ticks with lastFired. All state lives in file-scope globals and three heap lists.
 * RegisterTimerWindow must run before CreateRuntimeTimer, or timers get handle 0 and never receive
 * WM_TIMER.
 */
#include "loop/runtimemainloop.h"

#include <new>
#include <vector>

#include "objects/ExceptionClasses.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/application.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "strings/string.h"
#include "ui/KeyboardDispatch.h"
#include "ui/MessageDialog.h"
#include "ui/MouseDispatch.h"
#include "ui/SubPane.h"
#include "ui/UpwardCalls.h"
#include "ui/window.h"

namespace {

HWND gTimerWindow = nullptr;
// Starts at INT32_MIN so the first FollowPointer always sees a move and polls the mouse.
POINT gLastCursor = {INT32_MIN, INT32_MIN};
// RuntimeTicks never returns a negative value, so the first background call always runs.
int32_t gLastBackgroundTick = -1;
int32_t gWaitCursorNesting = 0;
bool gEscapeDown = false;
int32_t gIdleCount = 0;
bool gWaiting = false;  // in GetMessage after an idle point
int32_t gPeriodicFirings = 0;

struct DeferredUpdate {
    ObjectHeader* object;
    DeferredCallback callback;
};
// The lists are allocated with new and never deleted, so they stay valid for destructors that run
// during process exit.
std::vector<DeferredUpdate>& DeferredUpdates() {
    static auto* list = new std::vector<DeferredUpdate>;
    return *list;
}

std::vector<PeriodicTask*>& PeriodicTasks() {
    static auto* list = new std::vector<PeriodicTask*>;
    return *list;
}

struct TimerRecord {
    TimerCallback callback;
    int32_t id;
    int32_t milliseconds;
    UINT_PTR handle;
    bool disabled;
};
std::vector<TimerRecord>& Timers() {
    static auto* list = new std::vector<TimerRecord>;
    return *list;
}
// Pre-incremented, so ids start at 1; the id is also the SetTimer event id, which is why
// WM_TIMER's wParam names the record.
int32_t gNextTimerId = 0;

// The timer path fires the tasks of its timer without touching their last firing.
void FireTasksOfTimer(int32_t id) {
    // Walks from the end and checks the index again after each call, because Fire may unregister
    // tasks; lastFired is left as is, so the periodic pass may still fire the task on its own
    // schedule.
    std::vector<PeriodicTask*>& tasks = PeriodicTasks();
    for (size_t i = tasks.size(); i-- > 0;)
        if (i < tasks.size() && tasks[i]->timerId == id) {
            ++gPeriodicFirings;
            tasks[i]->Fire();
        }
}

// The idle count while the loop waits and nothing but sent messages is
// queued, else -1.
LRESULT IdleAnswer() {
    // A state query sent from another process arrives as a sent message, so that bit is masked out
    // or the answer would never be the idle count.
    const DWORD queued = HIWORD(GetQueueStatus(QS_ALLINPUT)) & ~DWORD(QS_SENDMESSAGE);
    return gWaiting && queued == 0 ? LRESULT(gIdleCount) : -1;
}

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The check against 0 below keeps a failed registration from matching message 0.
    static const UINT stateMessage = RegisterWindowMessageA(kMainLoopStateMessage);
    if (message == WM_TIMER) {
        DispatchRuntimeTimer(int32_t(wParam));
        return 0;
    }
    if (message == stateMessage && stateMessage != 0)
        return wParam == kAskPeriodicFirings ? LRESULT(gPeriodicFirings) : IdleAnswer();
    return DefWindowProcA(window, message, wParam, lParam);
}

// The windows follow the pointer when it moved, and on every iteration while
// a pane follows the held mouse button.
void FollowPointer() {
    POINT cursor;
    if (!GetCursorPos(&cursor)) return;
    if (MouseTracking() || cursor.x != gLastCursor.x || cursor.y != gLastCursor.y) PollMouse(cursor);
    gLastCursor = cursor;
}

// Runs the last added first, and unlocks each object after its callback, balancing the lock taken
// in AddDeferredUpdate; updates added by callbacks land in the emptied list and run next
// iteration.
void RunDeferredUpdates() {
    std::vector<DeferredUpdate>& list = DeferredUpdates();
    // Callbacks may add to the list: take it whole first.
    std::vector<DeferredUpdate> pending;
    pending.swap(list);
    for (size_t i = pending.size(); i-- > 0;) {
        if (pending[i].callback) pending[i].callback(pending[i].object);
        RuntimeUnlockObject(pending[i].object);
    }
}

bool IsEndException(ObjectHeader* e) {
    // If the end class is not defined, no exception counts as an end.
    ClassRecord* end = ClassOfDefinition(EndExceptionDefinition());
    return end && RuntimeObjectIsa(e, end);
}

void __cdecl IterationThunk(void*) { RunMainLoopIteration(); }

}  // namespace

// Deleting a registered task removes it from the list and kills its timer.
PeriodicTask::~PeriodicTask() { UnregisterPeriodicTask(this); }

void RegisterTimerWindow(HINSTANCE instance) {
    if (gTimerWindow) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TimerWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "WinTimerClass";
    RegisterClassA(&wc);
    // Style 0 without WS_VISIBLE: the window is never shown and exists only to receive WM_TIMER
    // and the state message.
    gTimerWindow = CreateWindowExA(0, "WinTimerClass", "", 0, 0, 0, 1, 1, nullptr, nullptr,
                                   instance, nullptr);
}

HWND TimerWindow() { return gTimerWindow; }

// 1000 ms gives 60 ticks; 16 ms gives 0.96, truncated to 0.
int32_t RuntimeTicks() { return int32_t(double(GetTickCount()) * 0.06); }

// ---- Protected call ---------------------------------------------------------------------

void RuntimeProtectedCall(LoopFunction fn) {
    if (!fn) {
        RUNTIME_FIXED_REPORT(kReportProtectedCallNil);
        return;
    }
    ObjectHandle exception = ObjectHandle::Adopt(ProtectedCall(fn, nullptr));
    // A non-null result is an exception that escaped fn.
    if (exception) HandleLoopException(exception.Get());
}

void HandleLoopException(ObjectHeader* exception) {
    if (!exception) {
        RUNTIME_FIXED_REPORT(kReportNilLoopException);
        return;
    }
    bool end = IsEndException(exception);
    // An EndException skips the application's handler; if the handler returns true the loop goes
    // on without quitting.
    if (!end && RaiseApplicationUnhandledException(exception)) return;
    // Already quitting: no second message.
    if (gQuit) return;
    if (end) {
        CloseAllRuntimeWindows();
    } else {
        StringHandle className = StringHandle::Borrow(exception->classPtr ? exception->classPtr->name : nullptr);
        StringHandle text("An exception of class ");
        text.Append(className);
        text.AppendC(" was not handled.\r\nThe application must shut down.");
        RuntimeShowMessage(text);
    }
    // Both an end and an unhandled exception set the quit flag.
    gQuit = true;
}

void RunProtectedIteration() { RuntimeProtectedCall(IterationThunk); }

// ---- One iteration ------------------------------------------------------------------------

void AddDeferredUpdate(ObjectHeader* object, DeferredCallback callback) {
    // The lock keeps the object alive until RunDeferredUpdates unlocks it; adding the same object
    // twice runs its callback twice.
    RuntimeLockObject(object);
    DeferredUpdates().push_back(DeferredUpdate{object, callback});
}

void RunMainLoopIteration() {
    ReleaseHeldPanes();
    PrepareRuntimeWindows();
    MSG msg;
    bool taken = false;
    if (MouseTracking()) {
        FollowPointer();
        // PeekMessage does not block, so the pointer is followed on every iteration while the pane
        // tracks.
        taken = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
    } else {
        // With no window and nothing queued, the wait could never end.
        if (!gMDIMode && RuntimeWindowCount() == 0 && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            gQuit = true;
            return;
        }
        // Counts only real waits: gWaiting is set when nothing is queued, and stays set inside
        // GetMessageA, where sent state queries are handled.
        gWaiting = !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        if (gWaiting) ++gIdleCount;
        BOOL result = GetMessageA(&msg, nullptr, 0, 0);
        gWaiting = false;
        // 0 means WM_QUIT; -1, an error, leaves taken false without quitting.
        if (result == 0) {
            gQuit = true;
            return;
        }
        taken = result > 0;
        FollowPointer();
    }
    // DispatchKeyMessage returning true consumes the message.
    if (taken && !DispatchKeyMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    RunDeferredUpdates();
    // Cleared each iteration; only RuntimeBackgroundTask sets it.
    gEscapeDown = false;
    if (!gMDIMode && RuntimeWindowCount() == 0) gQuit = true;
    RunPeriodicPass();
}

// ---- Periodic tasks and timers --------------------------------------------------------------

void RegisterPeriodicTask(PeriodicTask* task, int32_t periodTicks) {
    if (!task) return;
    // Negative periods become 0, which fires on every pass; lastFired starts now so the first
    // firing waits a full period.
    task->period = periodTicks < 0 ? 0 : periodTicks;
    task->lastFired = RuntimeTicks();
    PeriodicTasks().push_back(task);
    // 30 ticks give 500 ms; 1 tick gives 16; 0 gives 0, raised to 1 ms.
    int64_t ms = int64_t(task->period) * 1000 / 60;
    task->timerId = CreateRuntimeTimer(FireTasksOfTimer, int32_t(ms < 1 ? 1 : ms));
}

void UnregisterPeriodicTask(PeriodicTask* task) {
    std::vector<PeriodicTask*>& tasks = PeriodicTasks();
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i] != task) continue;
        tasks.erase(tasks.begin() + long(i));
        std::vector<TimerRecord>& timers = Timers();
        for (size_t k = 0; k < timers.size(); ++k) {
            // Kills only the first timer record with the task's id.
            if (timers[k].id != task->timerId) continue;
            if (timers[k].handle && gTimerWindow) KillTimer(gTimerWindow, timers[k].handle);
            timers.erase(timers.begin() + long(k));
            break;
        }
        // A task not in the list is left untouched.
        task->timerId = -1;
        return;
    }
}

int32_t MainLoopIdleCount() { return gIdleCount; }
int32_t PeriodicFiringCount() { return gPeriodicFirings; }

int32_t PeriodicTaskCount() { return int32_t(PeriodicTasks().size()); }

void RunPeriodicPass() {
    // Read once, so every task in this pass is compared with the same now.
    int32_t now = RuntimeTicks();
    std::vector<PeriodicTask*>& tasks = PeriodicTasks();
    // A task may unregister itself or others while it fires: the index is
    // checked again after every call.
    for (size_t i = tasks.size(); i-- > 0;) {
        if (i >= tasks.size()) continue;
        PeriodicTask* task = tasks[i];
        if (now - task->lastFired >= task->period) {
            ++gPeriodicFirings;
            task->Fire();
            // Skipped when Fire removed or deleted the task; fresh ticks keep the time spent in
            // Fire out of the next period.
            if (i < tasks.size() && tasks[i] == task) task->lastFired = RuntimeTicks();
        }
    }
}

int32_t CreateRuntimeTimer(TimerCallback callback, int32_t milliseconds) {
    int32_t id = ++gNextTimerId;
    // Without the hidden window the record is kept with handle 0.
    UINT_PTR handle = gTimerWindow ? SetTimer(gTimerWindow, UINT_PTR(id), UINT(milliseconds), nullptr) : 0;
    Timers().push_back(TimerRecord{callback, id, milliseconds, handle, false});
    return id;
}

// A disabled timer keeps ticking; DispatchRuntimeTimer skips its callback.
void SetRuntimeTimerDisabled(int32_t id, bool disabled) {
    for (TimerRecord& t : Timers())
        if (t.id == id) t.disabled = disabled;
}

void DispatchRuntimeTimer(int32_t id) {
    for (const TimerRecord& t : Timers()) {
        if (t.id != id) continue;
        // Only the first record with the id counts; unknown ids do nothing.
        if (!t.disabled && t.callback) t.callback(id);
        return;
    }
}

// ---- Background calls ---------------------------------------------------------------------------

bool UserCancelled() { return gEscapeDown; }
int32_t AutoWaitCursorNesting() { return gWaitCursorNesting; }

extern "C" void RuntimeBackgroundTask(void) {
    int32_t now = RuntimeTicks();
    // Runs at most once per tick, about 16.7 ms.
    if (now == gLastBackgroundTick) return;
    gLastBackgroundTick = now;
    RunPeriodicPass();
    gEscapeDown = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    // Taken again after the pass, so a pass crossing a tick boundary does not make the next call
    // in that tick repeat it.
    gLastBackgroundTick = RuntimeTicks();
}

extern "C" int32_t getUserCancelled(void) { return gEscapeDown ? 1 : 0; }
extern "C" void DisableAutoWaitCursor(void) { ++gWaitCursorNesting; }
extern "C" void EnableAutoWaitCursor(void) { --gWaitCursorNesting; }

// ---- Periodic routines of module code ---------------------------------------------------------

namespace {

class ModuleRoutineTask : public PeriodicTask {
public:
    ModuleRoutineTask(void(__cdecl* routine)(void*), void* context) : routine_(routine), context_(context) {}
    void Fire() override { routine_(context_); }

private:
    void(__cdecl* routine_)(void*);
    void* context_;
};

}  // namespace

extern "C" void* __cdecl RuntimeNewPeriodicRoutine(void(__cdecl* routine)(void* context), void* context,
                                                   int32_t periodTicks) {
    if (!routine) return nullptr;
    ModuleRoutineTask* task = new (std::nothrow) ModuleRoutineTask(routine, context);
    // Allocation failure returns nil without registering; periods below 1 become 1 here, though
    // RegisterPeriodicTask accepts 0.
    if (task) RegisterPeriodicTask(task, periodTicks < 1 ? 1 : periodTicks);
    return task;
}

// Delete runs ~PeriodicTask, which unregisters the task and kills its timer.
extern "C" void __cdecl RuntimeDisposePeriodicRoutine(void* task) { delete static_cast<ModuleRoutineTask*>(task); }
