#include "routeviewer/ViewerMenus.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "routeviewer/RouteText.h"
#include "orvane/classes.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;

using route::Object;

namespace {

ORVANE_ASCII_LITERAL(kMenuBarName, "MenuBar");
ORVANE_ASCII_LITERAL(kMenuItemName, "MenuItem");
ORVANE_ASCII_LITERAL(kQuitMenuItemName, "QuitMenuItem");
ORVANE_ASCII_LITERAL(kMenuHandlerName, "_MenuHandler");
ORVANE_LITERAL(kMenuBar1Name, "MenuBar1");
ORVANE_LITERAL(kMenuBar1Sig, "MenuBar1%%o<MenuBar1>");

ORVANE_LITERAL(kFileMenu, "FileMenu");
ORVANE_LITERAL(kEditMenu, "EditMenu");
ORVANE_LITERAL(kHelp, "Help");
ORVANE_LITERAL(kFileOpen, "FileOpen");
ORVANE_LITERAL(kFileReload, "FileReload");
ORVANE_LITERAL(kFileQuit, "FileQuit");
ORVANE_LITERAL(kEditUndo, "EditUndo");
ORVANE_LITERAL(kEditCut, "EditCut");
ORVANE_LITERAL(kEditCopy, "EditCopy");
ORVANE_LITERAL(kEditPaste, "EditPaste");
ORVANE_LITERAL(kEditClear, "EditClear");
ORVANE_LITERAL(kHelpAbout, "HelpAbout");

ORVANE_LITERAL(kFileMenuText, "ファイル(&F)");
ORVANE_LITERAL(kFileOpenText, "路線ファイルを開く(&O)\r\n");
ORVANE_LITERAL(kFileReloadText, "リロード(&R)");
ORVANE_LITERAL(kSeparatorText, "-");
ORVANE_LITERAL(kFileQuitText, "終了(&X)");
ORVANE_LITERAL(kEditMenuText, "編集(&E)");
ORVANE_LITERAL(kEditUndoText, "取り消し");
ORVANE_LITERAL(kEditCutText, "切り取り");
ORVANE_LITERAL(kEditCopyText, "コピー");
ORVANE_LITERAL(kEditPasteText, "貼り付け");
ORVANE_LITERAL(kEditClearText, "クリア");
ORVANE_LITERAL(kHelpText, "ヘルプ(&H)");
ORVANE_LITERAL(kHelpAboutText, "OrvaneRouteViewer について(&A)...");
ORVANE_LITERAL(kKeyO, "O");
ORVANE_LITERAL(kKeyQ, "Q");
ORVANE_LITERAL(kKeyZ, "Z");
ORVANE_LITERAL(kKeyX, "X");
ORVANE_LITERAL(kKeyC, "C");
ORVANE_LITERAL(kKeyV, "V");

ORVANE_LITERAL(kFileOpenHandlerName, "Window1_FileOpen");
ORVANE_LITERAL(kFileQuitHandlerName, "Window1_FileQuit");
ORVANE_LITERAL(kFileReloadHandlerName, "Window1_FileReload");
ORVANE_LITERAL(kHelpAboutHandlerName, "Window1_HelpAbout");
ORVANE_LITERAL(kOwner, "owner%o<Window1>%");
ORVANE_LITERAL(kHandlerConstructorSig, "Constructor%%o<_MenuHandler>o<Window1>");
ORVANE_LITERAL(kActionEvent, "Action");
ORVANE_LITERAL(kItemGetterSig, "MenuItem%o<MenuItem>%o<Window1>");

ClassRecord* gMenuBar1;
ObjectHeader* gMenuBar1Instance;
ClassRecord* gHandlers[4];
int32_t gWindow1Methods;

// ---- The menu bar -------------------------------------------------------------------------

// A new item, built as the menu bar's constructor builds every item; nil for
// no name (a separator).
Object NewItem(ClassRecord* cls, StringValue* name, StringValue* text, StringValue* key) {
    Object item = Object::Adopt(RuntimeNewObject(cls));
    RuntimeMenuItemDefaultConstructor(item.Get());
    if (name) RuntimeMenuItemNameSetter(item.Get(), 0, name);
    RuntimeMenuItemTextSetter(item.Get(), 0, text);
    if (key) RuntimeMenuItemCommandKeySetter(item.Get(), 0, key);
    RuntimeMenuItemAutoEnableSetter(item.Get(), 0, 1);
    RuntimeMenuItemBoldSetter(item.Get(), 0, 0);
    RuntimeMenuItemItalicsSetter(item.Get(), 0, 0);
    RuntimeMenuItemUnderlineSetter(item.Get(), 0, 0);
    return item;
}

void Add(ObjectHeader* menu, ClassRecord* cls, StringValue* name, StringValue* text, StringValue* key) {
    Object item = NewItem(cls, name, text, key);
    RuntimeMenuItemAppend(menu, item.Get());
}

extern "C" void __cdecl MenuBar1Constructor(ObjectHeader* self) {
    RuntimeMenuItemDefaultConstructor(self);
    ClassRecord* item = RuntimeLookupClass(ORVANE_STR(kMenuItemName));
    ClassRecord* quit = RuntimeLookupClass(ORVANE_STR(kQuitMenuItemName));
    Object file = NewItem(item, ORVANE_STR(kFileMenu), ORVANE_STR(kFileMenuText), nullptr);
    Add(file.Get(), item, ORVANE_STR(kFileOpen), ORVANE_STR(kFileOpenText), ORVANE_STR(kKeyO));
    Add(file.Get(), item, ORVANE_STR(kFileReload), ORVANE_STR(kFileReloadText), nullptr);
    Add(file.Get(), item, nullptr, ORVANE_STR(kSeparatorText), nullptr);
    Add(file.Get(), quit, ORVANE_STR(kFileQuit), ORVANE_STR(kFileQuitText), ORVANE_STR(kKeyQ));
    RuntimeMenuItemAppend(self, file.Get());
    Object edit = NewItem(item, ORVANE_STR(kEditMenu), ORVANE_STR(kEditMenuText), nullptr);
    Add(edit.Get(), item, ORVANE_STR(kEditUndo), ORVANE_STR(kEditUndoText), ORVANE_STR(kKeyZ));
    Add(edit.Get(), item, nullptr, ORVANE_STR(kSeparatorText), nullptr);
    Add(edit.Get(), item, ORVANE_STR(kEditCut), ORVANE_STR(kEditCutText), ORVANE_STR(kKeyX));
    Add(edit.Get(), item, ORVANE_STR(kEditCopy), ORVANE_STR(kEditCopyText), ORVANE_STR(kKeyC));
    Add(edit.Get(), item, ORVANE_STR(kEditPaste), ORVANE_STR(kEditPasteText), ORVANE_STR(kKeyV));
    Add(edit.Get(), item, ORVANE_STR(kEditClear), ORVANE_STR(kEditClearText), nullptr);
    RuntimeMenuItemAppend(self, edit.Get());
    Object help = NewItem(item, ORVANE_STR(kHelp), ORVANE_STR(kHelpText), nullptr);
    Add(help.Get(), item, ORVANE_STR(kHelpAbout), ORVANE_STR(kHelpAboutText), nullptr);
    RuntimeMenuItemAppend(self, help.Get());
}

ClassRecord* MenuBar1Class() {
    if (gMenuBar1) return gMenuBar1;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kMenuBarName));
    const int32_t m = base->methodCount;
    ClassRecord* c = orvane::NewClass(gMenuBar1, base,
                                      {m + 1, base->interfaceCount, base->eventCount, base->staticMethodCount,
                                       base->propertyCount},
                                      ORVANE_STR(kMenuBar1Name), base->instanceSize, nullptr, nullptr);
    orvane::SetMethod(c, m, reinterpret_cast<void*>(&MenuBar1Constructor), ORVANE_STR(kMenuBar1Sig));
    return c;
}

// ---- The handlers -------------------------------------------------------------------------

constexpr int32_t kOwnerAt = 28;  // behind the object header
constexpr int32_t kHandlerSize = 32;

ObjectHeader*& OwnerOf(ObjectHeader* handler) {
    return *reinterpret_cast<ObjectHeader**>(reinterpret_cast<uint8_t*>(handler) + kOwnerAt);
}

void __cdecl HandlerConstructor(ObjectHeader* self, ObjectHeader* owner) {
    RuntimeLockUnlockObjects(owner, OwnerOf(self));
    OwnerOf(self) = owner;
}

void __cdecl HandlerFinalize(ObjectHeader* self) {
    RuntimeUnlockObject(OwnerOf(self));
    OwnerOf(self) = nullptr;
}

// Action: the owner's menu action, whose result ends the dispatch or not.
template <int32_t Slot>
bool __cdecl HandlerAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    Object held = Object::Borrow(owner);
    return reinterpret_cast<bool(__cdecl*)(ObjectHeader*)>(owner->methodTable[gWindow1Methods + Slot].function)(owner);
}

template <int32_t Slot>
ClassRecord* HandlerClass(int32_t k, StringValue* name) {
    if (gHandlers[k]) return gHandlers[k];
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kMenuHandlerName));
    const int32_t m = base->methodCount, p = base->propertyCount;
    ClassRecord* c = orvane::NewClass(gHandlers[k], base,
                                      {m + 1, base->interfaceCount, base->eventCount, base->staticMethodCount, p + 1},
                                      name, kHandlerSize, nullptr, &HandlerFinalize);
    orvane::SetMethod(c, m, reinterpret_cast<void*>(&HandlerConstructor), ORVANE_STR(kHandlerConstructorSig));
    orvane::SetProperty(c, p, ORVANE_STR(kOwner), kOwnerAt, orvane::Generic(), orvane::Generic());
    orvane::SetEvent(c, kMenuHandlerAction, reinterpret_cast<void*>(&HandlerAction<Slot>), ORVANE_STR(kActionEvent));
    return c;
}

void AddHandler(ObjectHeader* window, StringValue* item, ClassRecord* cls) {
    Object handler = Object::Adopt(RuntimeNewObject(cls));
    HandlerConstructor(handler.Get(), window);
    WindowAddMenuHandler(window, item, handler.Get());
}

// ---- Item getters -------------------------------------------------------------------------

StringValue* ItemName(int32_t k) {
    switch (k) {
    case 0: return ORVANE_STR(kFileMenu);
    case 1: return ORVANE_STR(kEditMenu);
    case 2: return ORVANE_STR(kHelp);
    case 3: return ORVANE_STR(kHelpAbout);
    case 4: return ORVANE_STR(kEditUndo);
    case 5: return ORVANE_STR(kEditCut);
    case 6: return ORVANE_STR(kEditCopy);
    case 7: return ORVANE_STR(kEditPaste);
    case 8: return ORVANE_STR(kEditClear);
    case 9: return ORVANE_STR(kFileOpen);
    case 10: return ORVANE_STR(kFileReload);
    default: return ORVANE_STR(kFileQuit);
    }
}

template <int32_t K>
ObjectHeader* __cdecl ItemGetter(ObjectHeader* window) {
    Object bar = Object::Adopt(WindowMenuBarGetter(window));
    return bar ? RuntimeMenuItemLookup(bar.Get(), ItemName(K)) : nullptr;
}

}  // namespace

ObjectHeader* MenuBar1Instance() {
    if (gMenuBar1Instance) return gMenuBar1Instance;
    gMenuBar1Instance = RuntimeNewObject(MenuBar1Class());
    MenuBar1Constructor(gMenuBar1Instance);
    return gMenuBar1Instance;
}

void AddWindow1MenuHandlers(ObjectHeader* window) {
    AddHandler(window, ORVANE_STR(kFileOpen), HandlerClass<kFileOpenActionSlot>(0, ORVANE_STR(kFileOpenHandlerName)));
    AddHandler(window, ORVANE_STR(kFileQuit), HandlerClass<kFileQuitActionSlot>(1, ORVANE_STR(kFileQuitHandlerName)));
    AddHandler(window, ORVANE_STR(kFileReload),
               HandlerClass<kFileReloadActionSlot>(2, ORVANE_STR(kFileReloadHandlerName)));
    AddHandler(window, ORVANE_STR(kHelpAbout),
               HandlerClass<kHelpAboutActionSlot>(3, ORVANE_STR(kHelpAboutHandlerName)));
}

void SetMenuItemGetters(ClassRecord* c, int32_t m) {
    gWindow1Methods = m;
    StringValue* sig = ORVANE_STR(kItemGetterSig);
    orvane::SetMethod(c, m + 39, reinterpret_cast<void*>(&ItemGetter<0>), sig);
    orvane::SetMethod(c, m + 40, reinterpret_cast<void*>(&ItemGetter<1>), sig);
    orvane::SetMethod(c, m + 41, reinterpret_cast<void*>(&ItemGetter<2>), sig);
    orvane::SetMethod(c, m + 42, reinterpret_cast<void*>(&ItemGetter<3>), sig);
    orvane::SetMethod(c, m + 43, reinterpret_cast<void*>(&ItemGetter<4>), sig);
    orvane::SetMethod(c, m + 44, reinterpret_cast<void*>(&ItemGetter<5>), sig);
    orvane::SetMethod(c, m + 45, reinterpret_cast<void*>(&ItemGetter<6>), sig);
    orvane::SetMethod(c, m + 46, reinterpret_cast<void*>(&ItemGetter<7>), sig);
    orvane::SetMethod(c, m + 47, reinterpret_cast<void*>(&ItemGetter<8>), sig);
    orvane::SetMethod(c, m + 48, reinterpret_cast<void*>(&ItemGetter<9>), sig);
    orvane::SetMethod(c, m + 49, reinterpret_cast<void*>(&ItemGetter<10>), sig);
    orvane::SetMethod(c, m + 50, reinterpret_cast<void*>(&ItemGetter<11>), sig);
}

}  // namespace viewer
