/*
 * Keeps the registered functions in one owning list, in order of registration, and answers lookups
 * by searching it from the front. The Register methods each build an object of one kind and pass
 * it to Add, which keeps names unique; attributes can be set only afterwards, since they are
 * looked up by name. Links enter through Navigate, reach the claiming function through
 * AppNavigate, and history entries are replayed along the same path. Menus, login tags and aliases
 * are worked out from the attributes at each call, so a later change shows at the next call.
 * Pointers handed out by the lookups last only until that function is unregistered.
 */
#include "zaru/core/crmfunctions.h"

#include "platform/text/textcompare.h"
#include "zaru/core/advtabsheet.h"
#include "zaru/core/applink.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/formhost.h"
#include "zaru/core/objectinterfaces.h"
#include "zaru/core/registrycallbacks.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <any>
#include <iterator>
#include <utility>

using tarvix::text::sameText;

namespace {

// The history keeps the ten newest openings.
constexpr std::size_t MaxHistory = 10;

}  // namespace

// FObject takes ownership of the raw pointer, and FEditor is then asked from the same pointer. An
// object without the ITaskEditor interface is still owned and freed here, but the handle tests
// false.
TTaskEditorInstance::TTaskEditorInstance(TObject* Object)
    : FObject(Object), FEditor(ObjectSupports<ITaskEditor>(Object)) {}

TCRMFunctions::TCRMFunctions(TRegistrySettings Settings) : FSettings(std::move(Settings)) {}

TCRMFunctions::~TCRMFunctions() = default;

// The lookup ignores letter case, so "Orders" and "ORDERS" cannot both be registered. On a
// duplicate the earlier entry stays, and the new object is destroyed as the exception leaves.
// Function must not be null, as its name is read at once.
bool TCRMFunctions::Add(std::unique_ptr<TCRMAbstractor> Function) {
  if (GetFunction(Function->GetFunctionName()))
    throw ECRMFunctionError("重复定义的功能名称:" + Function->GetFunctionName());
  FFunctions.push_back(std::move(Function));
  return true;
}

// Order is stored before the function enters the list, so a host function is never listed without
// it; InitMenu sorts by its items.
bool TCRMFunctions::AddHost(std::unique_ptr<TCRMAbstractor> Function, const std::string& Order) {
  Function->SetAttribValue("Order", Order);
  return Add(std::move(Function));
}

bool TCRMFunctions::RegisterFunction(const std::string& FunctionName, TClass FormClass, const std::string& Order) {
  return AddHost(std::make_unique<TCRMFunction>(*this, FunctionName, FormClass), Order);
}

bool TCRMFunctions::RegisterQuery(const std::string& FunctionName, const std::string& Query, const std::string& Order) {
  return AddHost(std::make_unique<TCRMQuery>(*this, FunctionName, Query), Order);
}

bool TCRMFunctions::RegisterTabSheet(const std::string& FunctionName, TClass FormClass, const std::string& Order) {
  return AddHost(std::make_unique<TCRMTabSheet>(*this, FunctionName, FormClass), Order);
}

bool TCRMFunctions::RegisterModalForm(const std::string& FunctionName, TClass FormClass, const std::string& Order) {
  return AddHost(std::make_unique<TCRMModalForm>(*this, FunctionName, FormClass), Order);
}

// A null name is registered as an empty one, here and in the other plug-in registrations. The
// empty name is subject to the same uniqueness rule, so a second one raises.
bool TCRMFunctions::RegisterDLLModalForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) {
  return Add(std::make_unique<TDLLModalForm>(*this, FunctionName ? FunctionName : "", FormClass, APlugIn));
}

bool TCRMFunctions::RegisterDLLTabSheet(const char* FunctionName, TClass FormClass, TObject* APlugIn) {
  return Add(std::make_unique<TDLLTabSheet>(*this, FunctionName ? FunctionName : "", FormClass, APlugIn));
}

bool TCRMFunctions::RegisterDLLClass(const char* FunctionName, TClass AClass, TObject* APlugIn) {
  return Add(std::make_unique<TDLLClass>(*this, FunctionName ? FunctionName : "", AClass, APlugIn));
}

bool TCRMFunctions::RegisterDLLMDIForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) {
  return Add(std::make_unique<TDLLMDIForm>(*this, FunctionName ? FunctionName : "", FormClass, APlugIn));
}

bool TCRMFunctions::RegisterOptionFrame(const char* FunctionName, TClass FrameClass, TObject* APlugIn) {
  return Add(std::make_unique<TDLLOptionFrame>(*this, FunctionName ? FunctionName : "", FrameClass, APlugIn));
}

void TCRMFunctions::RegisterFunctionAttribute(std::string_view FunctionName, std::string_view AttrName,
                                              std::string_view Value) {
  if (TCRMAbstractor* function = GetFunction(FunctionName)) function->SetAttribValue(AttrName, Value);
}

void TCRMFunctions::RegisterFunctionAttr(const char* FunctionName, const char* AttrName, const char* AttrValue) {
  RegisterFunctionAttribute(FunctionName ? FunctionName : "", AttrName ? AttrName : "", AttrValue ? AttrValue : "");
}

// Searches from the newest entry back and compares the name exactly, whereas GetFunction ignores
// letter case. Erasing destroys the function object, so pointers to it obtained earlier become
// invalid.
bool TCRMFunctions::UnRegisterFunction(const char* FunctionName) {
  const std::string_view name = FunctionName ? FunctionName : "";
  for (auto it = FFunctions.rbegin(); it != FFunctions.rend(); ++it) {
    if ((*it)->GetFunctionName() != name) continue;
    // The base of a reverse iterator lies one element past the one it refers to, hence the step on
    // before converting. For the last of three entries, it.base() is end(), while next(it).base()
    // is index 2, the entry itself.
    FFunctions.erase(std::next(it).base());
    return true;
  }
  return false;
}

TCRMAbstractor* TCRMFunctions::GetFunction(std::string_view Name) const {
  for (const auto& function : FFunctions)
    if (sameText(function->GetFunctionName(), Name)) return function.get();
  return nullptr;
}

TCRMAbstractor* TCRMFunctions::GetFuncByAlias(std::string_view Alias) const {
  // Functions without an alias read back an empty one; an empty alias names none of them.
  if (Alias.empty()) return nullptr;
  for (const auto& function : FFunctions)
    if (sameText(function->GetAttribValue("Alias"), Alias)) return function.get();
  return nullptr;
}

bool TCRMFunctions::QueryFunction(std::string_view Name) const { return GetFunction(Name) != nullptr; }

// A name takes precedence over an alias: a function whose alias equals another function's name is
// not reached by it here. True means that a function was found and run, not that its work
// succeeded.
bool TCRMFunctions::CallFunction(std::string_view Name) {
  TCRMAbstractor* function = GetFunction(Name);
  if (!function) function = GetFuncByAlias(Name);
  if (!function) return false;
  function->Execute();
  return true;
}

TForm* TCRMFunctions::GetActiveForm(std::string_view Name) const {
  TCRMAbstractor* function = GetFunction(Name);
  return function ? function->GetForm() : nullptr;
}

void TCRMFunctions::Navigate(TObject* Sender, const std::string& URL) {
  if (IsAppLink(URL))
    AppNavigate(Sender, URL);
  else if (const TNavigateProc& navigate = RegistryCallbacks().NavigateProc)
    navigate(Sender, URL);
}

void TCRMFunctions::WGC_Navigate(TObject* Sender, const std::string& URL) { Navigate(Sender, URL); }

void TCRMFunctions::AppNavigate(TObject* Sender, const std::string& URL) {
  const TAppLink link = ParseAppLink(URL);
  // Functions without an AppLink read back an empty one; an empty link name claims none of them.
  TCRMAbstractor* target = nullptr;
  if (!link.Name.empty())
    for (const auto& function : FFunctions)
      if (sameText(function->GetAttribValue("AppLink"), link.Name)) {
        // When several functions carry the same AppLink, the earliest registered one gets the
        // link.
        target = function.get();
        break;
      }
  if (target)
    target->AppLinkExecute(Sender, link.Params);
  else if (const TExtraApplinkExecuteProc& extra = RegistryCallbacks().ExtraAppLinkExecuteProc)
    extra(Sender, link.Name, link.Params);
}

// The returned callable holds a plain pointer to this registry, so it must not be called after the
// registry is gone.
TAppNavigate2 TCRMFunctions::GetAppNavigateProc() {
  return [this](TObject* Sender, const std::string& URL) { AppNavigate(Sender, URL); };
}

void TCRMFunctions::RegisterTaskEditor(const std::string& Name, TComponentClass EditorClass) {
  const long at = FTaskEditors.indexOf(Name);
  if (at >= 0)
    FTaskEditors.setObject(static_cast<std::size_t>(at), EditorClass);
  else
    FTaskEditors.add(Name, EditorClass);
}

TTaskEditorInstance TCRMFunctions::GetTaskEditor(std::string_view Name) const {
  const long at = FTaskEditors.indexOf(Name);
  if (at < 0) return {};
  // The cast relies on RegisterTaskEditor storing a TComponentClass with each name; another type
  // in the list would throw.
  return TTaskEditorInstance(CreateObjectOf(std::any_cast<TComponentClass>(FTaskEditors.objectAt(at))));
}

std::string TCRMFunctions::GetApplinkFormat(std::string_view Name) const {
  if (FTaskEditors.indexOf(Name) >= 0) {
    std::string text;
    if (TTaskEditorInstance editor = GetTaskEditor(Name)) editor->GetTaskLinkFormat(text);
    return text;
  }
  const TCRMAbstractor* function = GetFunction(Name);
  if (!function) return "";
  std::string format = function->GetAttribValue("ApplinkFormat");
  if (!format.empty()) return format;
  return "<a href= app://" + function->GetAttribValue("AppLink") + ">" + std::string(Name) + "</a>";
}

void TCRMFunctions::GetAppLinks(TStringList& List) const {
  List.clear();
  for (const auto& function : FFunctions)
    if (!function->GetAttribValue("AppLink").empty()) List.add(function->GetFunctionName());
}

void TCRMFunctions::GetLoginInterface(TStringList& List) const {
  List.clear();
  for (const auto& function : FFunctions)
    if (std::string tag = function->GetAttribValue("LoginInterface"); !tag.empty()) List.add(std::move(tag));
}

void TCRMFunctions::ExecuteLoginInterface(std::string_view Value) {
  // An empty tag would otherwise run every function that has none.
  if (Value.empty()) return;
  // The value is upper-cased and then compared exactly with the stored attribute.
  const std::string tag = exprtext::UpperCase(Value);
  // Matches are gathered before the first one runs, because Execute could register functions and
  // so invalidate an iteration over FFunctions.
  std::vector<TCRMAbstractor*> tagged;
  for (const auto& function : FFunctions)
    if (function->GetAttribValue("LoginInterface") == tag) tagged.push_back(function.get());
  for (TCRMAbstractor* function : tagged) function->Execute();
}

// Climbs from the control's parent, not the control itself, to the nearest ancestor that is a
// paged form. The search ends there: if its sheet is no TAdvTabSheet, the answer is null even when
// a paged form lies further out.
TObject* TCRMFunctions::GetPlugIn(TControl* Browser) const {
  for (QWidget* form = Browser ? Browser->parentWidget() : nullptr; form; form = form->parentWidget()) {
    InterfacePtr<IPagedForm> paged = ObjectSupports<IPagedForm>(form);
    if (!paged) continue;
    auto* sheet = qobject_cast<TAdvTabSheet*>(paged->GetTabSheet());
    return sheet ? sheet->PlugIn : nullptr;
  }
  return nullptr;
}

void TCRMFunctions::PushCommandHistory(const TCRMAbstractor& Function, TCommandHistory History) {
  const std::string key = Function.GetCaption();
  // An earlier entry of the same caption is removed first, so reopening moves it to the front
  // instead of listing it twice.
  if (const long at = FHistory.indexOf(key); at >= 0) FHistory.remove(static_cast<std::size_t>(at));
  FHistory.insert(0, key, std::move(History));
  // Each push adds at most one entry, so one removal is enough: with eleven entries, index 10 is
  // the oldest.
  if (FHistory.count() > MaxHistory) FHistory.remove(MaxHistory);
  if (const TUpdateNavigateBtnProc& update = RegistryCallbacks().UpdateNavigateBtnProc) update();
}

// Index 0 is the newest opening; the index must name an existing entry.
void TCRMFunctions::ExecuteCommandHistories(int Index) {
  // Reopening reorders the history, so the link is taken first.
  const std::string link =
      std::any_cast<const TCommandHistory&>(FHistory.objectAt(static_cast<std::size_t>(Index))).Link;
  WGC_Navigate(nullptr, "app://" + link);
}

void TCRMFunctions::InitMenu(QWidget* Menu, const TNotifyEvent& OnClick, int Position) {
  if (!Menu) return;
  std::vector<const TCRMAbstractor*> visible;
  // Only the exact text "FALSE" hides a function; one without the attribute is shown.
  for (const auto& function : FFunctions)
    if (function->GetAttribValue("Visible") != "FALSE") visible.push_back(function.get());

  std::vector<const TCRMAbstractor*> groups;
  for (const TCRMAbstractor* function : visible)
    if (std::none_of(groups.begin(), groups.end(),
                     [&](const TCRMAbstractor* g) { return g->GetItemName(0) == function->GetItemName(0); }))
      groups.push_back(function);
  // The sort is stable, so groups of equal order stay in order of registration. A group's place
  // comes from its first registered function alone; orders given by its other members do not
  // count.
  std::stable_sort(groups.begin(), groups.end(), [](const TCRMAbstractor* a, const TCRMAbstractor* b) {
    return a->GetItemOrder(0) < b->GetItemOrder(0);
  });

  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string caption = groups[i]->GetItemName(0);
    auto* group = new QMenu(QString::fromStdString(caption), Menu);
    // The entries are read again for each group because the groups inserted before now count among
    // them. With three entries and Position 1, two groups land at 1 and 2, and the old entries 1
    // and 2 move to 3 and 4. A null action in insertAction appends.
    const QList<QAction*> existing = Menu->actions();
    const qsizetype at =
        Position >= existing.size() ? static_cast<qsizetype>(i) : static_cast<qsizetype>(i) + Position;
    Menu->insertAction(at < existing.size() ? existing[at] : nullptr, group->menuAction());

    std::vector<const TCRMAbstractor*> items;
    std::copy_if(visible.begin(), visible.end(), std::back_inserter(items),
                 [&](const TCRMAbstractor* f) { return f->GetItemName(0) == caption; });
    std::stable_sort(items.begin(), items.end(), [](const TCRMAbstractor* a, const TCRMAbstractor* b) {
      return a->GetItemOrder(1) < b->GetItemOrder(1);
    });
    for (const TCRMAbstractor* function : items) {
      QAction* action = group->addAction(QString::fromStdString(function->GetItemName(1)));
      action->setData(QString::fromStdString(function->GetFunctionName()));
      // The action is also the context object, so the connection ends with it. OnClick is copied
      // into the handler, since the caller's reference need not outlive this call.
      if (OnClick) QObject::connect(action, &QAction::triggered, action, [OnClick, action] { OnClick(action); });
    }
  }
}

void TCRMFunctions::ClearPlugInFunctions(TObject* PlugIn) {
  // Names first: unregistering removes the last entry of each name.
  std::vector<std::string> names;
  // Erasing inside this loop would invalidate its iterators. The names come from the entries
  // themselves, so the exact comparison in UnRegisterFunction finds them.
  for (auto it = FFunctions.rbegin(); it != FFunctions.rend(); ++it) {
    const TCRMAbstractor* f = it->get();
    if (f->GetPlugIn() == PlugIn && (dynamic_cast<const TDLLClass*>(f) || dynamic_cast<const TDLLModalForm*>(f) ||
                                     dynamic_cast<const TDLLTabSheet*>(f)))
      names.push_back(f->GetFunctionName());
  }
  for (const std::string& name : names) UnRegisterFunction(name.c_str());
}

void TCRMFunctions::LoadDialect(TComponent* Form) {
  if (!FSettings.Dialect || !Form) return;
  // One pass: a replacement that is itself a name in the list stays as it is.
  for (QLabel* label : Form->findChildren<QLabel*>()) {
    // The label's current text is the key, matched as a whole; an empty answer leaves the label as
    // it is. Labels at any depth below the form are covered.
    const std::string replacement = FSettings.DialectList.value(label->text().toStdString());
    if (!replacement.empty()) label->setText(QString::fromStdString(replacement));
  }
}
