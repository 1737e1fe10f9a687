/*
 * Opens registered functions as MDI windows, modal forms, tab pages, queries or plug-in calls. The
 * base class supplies the steps (check rights, find or make the form, hand it the link parameters,
 * record the opening), and each kind chooses which of them to take, in what order, and what a
 * refused link means. Several plug-in kinds first give way to a shell callback, which then does
 * the whole opening. Form code runs in the middle of these steps and may free the form, so forms
 * are held in a QPointer and tested again before they are shown.
 */
#include "zaru/core/functionkinds.h"

#include "zaru/core/advtabsheet.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/objectinterfaces.h"
#include "zaru/core/registrycallbacks.h"
#include "zaru/core/remotewait.h"

#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace {

// A null form gives an empty caption, so a log row can still be written for a form that freed
// itself.
std::string CaptionOf(const QWidget* form) { return form ? form->windowTitle().toStdString() : std::string(); }

// With "A.B", index 1 gives "B", while 2 or -1 gives an empty string. The sign is tested first
// because the cast would turn a negative index into a huge one.
std::string ItemOf(std::string_view text, int index) {
  tarvix::text::StringList parts;
  parts.setDelimiter('.');
  parts.setDelimitedText(text);
  return index >= 0 && static_cast<std::size_t>(index) < parts.count() ? parts.at(index) : std::string();
}

// A form that does not offer the interface counts as loadable; only an explicit false from CanLoad
// stops it.
bool CanLoad(TForm* form) {
  InterfacePtr<ICRMModalFormCanLoad> canLoad = ObjectSupports<ICRMModalFormCanLoad>(form);
  return !canLoad || canLoad->CanLoad();
}

// A form made for one opening goes when the opening ends, unless it went on its own.
struct FormForOneOpening {
  explicit FormForOneOpening(TForm* made) : form(made) {}
  // The QPointer turns null when the form is destroyed elsewhere, and deleting null does nothing,
  // so the form is not freed twice. This also runs when an exception leaves the opening.
  ~FormForOneOpening() { delete form.data(); }
  QPointer<QWidget> form;
};

}  // namespace

// ---- TCRMAbstractor

TCRMAbstractor::TCRMAbstractor(TFunctionHost& Registry, std::string FunctionName, TObject* PlugIn)
    : FRegistry(Registry), FFunctionName(std::move(FunctionName)), FPlugIn(PlugIn) {}

TCRMAbstractor::~TCRMAbstractor() = default;

TForm* TCRMAbstractor::GetForm() { return nullptr; }

void TCRMAbstractor::AppLinkExecute(TObject*, const std::string&) { Execute(); }

// The default is upper-cased like a stored value, so callers see one form whichever source
// answered. Aliases, Order and the default link parameters all pass through here; the function
// name itself does not and keeps its registered case.
std::string TCRMAbstractor::GetAttribValue(std::string_view Name, std::string_view Default) const {
  const std::string value = FAttributes.value(Name);
  return exprtext::UpperCase(value.empty() ? Default : std::string_view(value));
}

void TCRMAbstractor::SetAttribValue(std::string_view Name, std::string_view Value) {
  FAttributes.setValue(Name, Value);
}

std::string TCRMAbstractor::AliasOrName() const {
  const std::string alias = GetAttribValue("Alias");
  return alias.empty() ? FFunctionName : alias;
}

// Only the first point cuts: "A.B.C" gives "B.C", and "A" stays "A".
std::string TCRMAbstractor::GetCaption() const {
  const std::string text = AliasOrName();
  const std::size_t point = text.find('.');
  return point == std::string::npos ? text : text.substr(point + 1);
}

// One more than the number of points: "A.B.C" has two, so it gives 3, and the item indexes run
// from 0 to 2.
int TCRMAbstractor::GetItemCount() const {
  const std::string text = AliasOrName();
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '.'));
}

std::string TCRMAbstractor::GetItemName(int Index) const { return ItemOf(AliasOrName(), Index); }

std::string TCRMAbstractor::GetItemOrder(int Index) const { return ItemOf(GetAttribValue("Order"), Index); }

// A missing callback refuses just as a denial does, so a shell must install one before the kinds
// that call this can open. The check goes by the function name, not the alias.
bool TCRMAbstractor::CheckRights() const {
  const TCheckRights& check = RegistryCallbacks().CheckRightsFunc;
  if (check && check(FFunctionName)) return true;
  ShowMessage("“" + FFunctionName + "”权限未分配，请咨询系统管理员！");
  return false;
}

// CreateFormOf raises instead of returning null, so callers may use the result untested. The
// labels are replaced here, before the form sees its link parameters.
TForm* TCRMAbstractor::CreateForm(TClass FormClass) const {
  TForm* form = CreateFormOf(FormClass);
  FRegistry.LoadDialect(form);
  return form;
}

// Before the first opening, and after the form has been freed, Form is null and no form found by
// name can match it.
TForm* TCRMAbstractor::OwnForm(const QPointer<QWidget>& Form, const std::string& FormName) {
  TForm* named = FindApplicationForm(FormName);
  return named && named == Form ? named : nullptr;
}

// FormName and Form are the calling kind's own members, updated here so that its next opening and
// its GetForm find the same window.
TForm* TCRMAbstractor::FindOrCreateForm(TClass FormClass, std::string& FormName, QPointer<QWidget>& Form,
                                        bool* Created) const {
  if (Created) *Created = false;
  if (TForm* open = OwnForm(Form, FormName)) return open;
  TForm* form = CreateForm(FormClass);
  // Closing then destroys the form, which clears the QPointer; that is how OwnForm learns that the
  // function is no longer open.
  form->setAttribute(Qt::WA_DeleteOnClose);
  AdoptApplicationForm(form);
  // Read only after adoption, which may have added a suffix such as "_1" to make the name unique.
  FormName = form->objectName().toStdString();
  // Set before the pending events are processed, so that an opening started from there would find
  // this form instead of building a second.
  Form = form;
  if (Created) *Created = true;
  // A second click on the entry that opened it, pending already, would open it again inside this
  // opening.
  TInputDrop::ProcessPendingEvents();
  return form;
}

bool TCRMAbstractor::Initialise(TObject* Target, TObject* Sender, const std::string& Params, bool& Handled) {
  // Set before the interface is looked for: an object without ICRMApplink leaves it true, and
  // callers go on to show the form.
  Handled = true;
  InterfacePtr<ICRMApplink> link = ObjectSupports<ICRMApplink>(Target);
  if (!link) return false;
  link->ApplinkInit(Sender, Params.c_str(), Handled);
  return true;
}

bool TCRMAbstractor::InitialiseAndRecord(TObject* Target, TObject* Sender, const std::string& Params,
                                         const std::string& Logged, bool FromMenu) {
  const QPointer<QObject> target(Target);  // the form may free itself while it initialises
  bool handled = true;
  try {
    const bool initialised = Initialise(Target, Sender, Params, handled);
    // With FromMenu true, a form without ICRMApplink records nothing; from a link the same form is
    // recorded. A link answered with handled = false is recorded in neither case, and an exception
    // skips this step altogether.
    if ((initialised || !FromMenu) && handled) {
      PushHistory(Params);
      WriteLog(CaptionOf(qobject_cast<QWidget*>(target.data())), "打开", Logged);
    }
  } catch (...) {
  }
  // After an exception this is still true unless ApplinkInit had already changed it, so a form
  // that raised is normally shown.
  return handled;
}

// Params "id=5" gives the AppLink value followed by "?id=5". The question mark is added even when
// Params is empty.
void TCRMAbstractor::PushHistory(const std::string& Params) {
  FRegistry.PushCommandHistory(*this, {FFunctionName, GetAttribValue("AppLink") + "?" + Params});
}

void TCRMAbstractor::WriteLog(const std::string& Caption, const std::string& Operation, const std::string& Text) const {
  FRegistry.WriteLog(Caption, Operation, FFunctionName, Text);
}

namespace {

// Shows a modal form and logs its closing under the caption it had when it opened.
void ShowModalLogged(const TCRMAbstractor& function, TFunctionHost& registry, TForm* form, const std::string& text) {
  const std::string caption = CaptionOf(form);
  // Blocks until the form closes, so the row below marks the end of the opening. The form may be
  // gone by then and is not touched again.
  ShowModal(form);
  registry.WriteLog(caption, "关闭", function.GetFunctionName(), text);
}

}  // namespace

// ---- TCRMFunction

TCRMFunction::TCRMFunction(TFunctionHost& Registry, std::string FunctionName, TClass FormClass)
    : TCRMAbstractor(Registry, std::move(FunctionName)), FFormClass(FormClass) {}

TForm* TCRMFunction::GetForm() { return OwnForm(FForm, FFormName); }

void TCRMFunction::AppLinkExecute(TObject* Sender, const std::string& Params) {
  if (!CheckRights()) return;
  QPointer<QWidget> form = FindOrCreateForm(FFormClass, FFormName, FForm);
  // The form is kept in a local QPointer because ApplinkInit may free it; the test below catches
  // that.
  const bool handled = InitialiseAndRecord(form, Sender, Params, Params, false);
  if (!form) return;
  // A refused link closes the window even if it was open before this call, since an open form is
  // reused for each new link.
  if (handled)
    ShowMdiChild(form);
  else
    CloseFormWindow(form);
}

// The form is called in a fixed order: BeforeExecute, ApplinkInit with the default parameters,
// showing, then AfterExecute.
void TCRMFunction::Execute() {
  if (!CheckRights()) return;
  QPointer<QWidget> form = FindOrCreateForm(FFormClass, FFormName, FForm);
  if (InterfacePtr<IFunctionExecute> execute = ObjectSupports<IFunctionExecute>(form))
    execute->BeforeExecute(GetFunctionName());
  const std::string params = DefaultAppLink();
  InitialiseAndRecord(form, nullptr, params, params, true);
  // Opened from a menu, the form shows whatever its initialisation said.
  if (!form) return;
  ShowMdiChild(form);
  // Asked for anew instead of being kept from above, so no interface reference is held while the
  // form initialises and is shown.
  if (InterfacePtr<IFunctionExecute> execute = ObjectSupports<IFunctionExecute>(form))
    execute->AfterExecute(GetFunctionName());
}

// ---- TCRMQuery

TCRMQuery::TCRMQuery(TFunctionHost& Registry, std::string FunctionName, std::string Query)
    : TCRMAbstractor(Registry, std::move(FunctionName)), FQuery(std::move(Query)) {}

// Passes the second part of the alias or name as the title: "A.B" gives "B", and a name without a
// point gives an empty one. Without the callback nothing happens.
void TCRMQuery::Execute() {
  if (const TQueryExeucteProc& run = RegistryCallbacks().QueryExeucteProc) run(GetItemName(1), FQuery, true);
}

// ---- TCRMModalForm

TCRMModalForm::TCRMModalForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass)
    : TCRMAbstractor(Registry, std::move(FunctionName)), FFormClass(FormClass) {}

void TCRMModalForm::AppLinkExecute(TObject* Sender, const std::string& Params) {
  if (!CheckRights()) return;
  FormForOneOpening made(CreateForm(FFormClass));
  const bool handled = InitialiseAndRecord(made.form, Sender, Params, Params, false);
  // CanLoad is asked after ApplinkInit, so the form can answer by the parameters it was given. By
  // then the opening has been recorded, even if the answer is no.
  if (made.form && CanLoad(made.form) && handled) ShowModalLogged(*this, Registry(), made.form, Params);
}

void TCRMModalForm::Execute() {
  if (!CheckRights()) return;
  FormForOneOpening made(CreateForm(FFormClass));
  const std::string params = DefaultAppLink();
  // Unlike in TCRMFunction, a refusal keeps the form from showing even when it was opened from a
  // menu.
  const bool handled = InitialiseAndRecord(made.form, nullptr, params, params, true);
  if (made.form && handled) ShowModalLogged(*this, Registry(), made.form, params);
}

// ---- TCRMTabSheet

TCRMTabSheet::TCRMTabSheet(TFunctionHost& Registry, std::string FunctionName, TClass FormClass)
    : TCRMAbstractor(Registry, std::move(FunctionName)), FFormClass(FormClass) {}

// A page opens only through a link, so a menu opening does nothing.
void TCRMTabSheet::Execute() {}

void TCRMTabSheet::AppLinkExecute(TObject* Sender, const std::string& Params) {
  TPageControl* pages = RegistryCallbacks().HostPageControl;
  if (!pages) return;
  auto* sheet = new TAdvTabSheet(pages);
  // The page keeps the form, unseen, for the content it lends.
  QPointer<QWidget> form = CreateForm(FFormClass);
  // As a child of the sheet the form is destroyed with it; nothing else here frees it.
  form->setParent(sheet);
  // Qt shows a child together with its parent unless it was hidden explicitly, so this call keeps
  // the form itself off the page.
  form->hide();
  sheet->Form = form;
  // An error while the content is fetched is swallowed: the page stays, is initialised and comes
  // to the front all the same.
  try {
    sheet->SetPage(form);
    if (InterfacePtr<ICRMTabSheet> content = ObjectSupports<ICRMTabSheet>(form))
      if (TControl* control = content->GetControl()) sheet->SetContent(control);
  } catch (...) {
  }
  // The form and the history get the link's own parameters, while the log row gets the default
  // link.
  InitialiseAndRecord(form, Sender, Params, DefaultAppLink(), false);
  // Read after initialisation, which may have changed the window title. A form that freed itself
  // leaves the tab without text.
  pages->setTabText(pages->indexOf(sheet), form ? form->windowTitle() : QString());
  pages->setCurrentWidget(sheet);
}

// ---- TDLLClass

TDLLClass::TDLLClass(TFunctionHost& Registry, std::string FunctionName, TClass AClass, TObject* PlugIn)
    : TCRMAbstractor(Registry, std::move(FunctionName), PlugIn), FClass(AClass) {}

void TDLLClass::Execute() { throw ECRMFunctionError("“" + GetFunctionName() + "”只能通过链接打开"); }

void TDLLClass::AppLinkExecute(TObject* Sender, const std::string& Params) {
  if (const TDLLClassExecuteProc& run = RegistryCallbacks().DLLClassExecuteProc)
    return run(GetPlugIn(), FClass, Sender, Params);
  // An instance that offers IExecuteObject goes with its last reference; any other goes now.
  struct Instance {
    QPointer<QObject> object;
    // Stays false until IExecuteObject has been found, so an exception before that still frees the
    // instance.
    bool counted = false;
    ~Instance() {
      if (!counted) delete object.data();
    }
  } instance{CreateObjectOf(FClass)};
  // Declared after instance and therefore destroyed before it: the interface reference is released
  // before the object may be deleted.
  InterfacePtr<ICRMApplink> link = ObjectSupports<ICRMApplink>(instance.object);
  // Tested while link still holds a reference. The temporary one ends with this statement, and if
  // it were the last, a counted instance would be gone before ApplinkInit.
  instance.counted = static_cast<bool>(ObjectSupports<IExecuteObject>(instance.object));
  if (!link) return;
  bool handled = true;
  link->ApplinkInit(Sender, Params.c_str(), handled);
}

// ---- TDLLModalForm

TDLLModalForm::TDLLModalForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn)
    : TCRMAbstractor(Registry, std::move(FunctionName), PlugIn), FFormClass(FormClass) {}

void TDLLModalForm::AppLinkExecute(TObject* Sender, const std::string& Params) {
  if (!CheckRights()) return;
  // The callback takes over after the rights check; no form is made and nothing is recorded here.
  if (const TDLLModalFormExecuteProc& run = RegistryCallbacks().DLLFormExecuteProc)
    return run(GetPlugIn(), FFormClass, Sender, Params);
  FormForOneOpening made(CreateForm(FFormClass));
  // Asked before initialisation, the reverse of TCRMModalForm, so a form that says no leaves
  // neither a history entry nor a log row.
  if (!CanLoad(made.form)) return;
  const bool handled = InitialiseAndRecord(made.form, Sender, Params, Params, false);
  if (made.form && handled) ShowModalLogged(*this, Registry(), made.form, Params);
}

void TDLLModalForm::Execute() {
  if (!CheckRights()) return;
  FormForOneOpening made(CreateForm(FFormClass));
  if (!CanLoad(made.form)) return;
  const std::string params = DefaultAppLink();
  bool handled = true;
  // Called without the shared recording step, so an error in ApplinkInit reaches the caller, with
  // the form freed on the way out. A form without ICRMApplink leaves handled true and is recorded.
  Initialise(made.form, nullptr, params, handled);
  if (!made.form || !handled) return;
  PushHistory(params);
  WriteLog(CaptionOf(made.form), "打开", params);
  ShowModalLogged(*this, Registry(), made.form, params);
}

// ---- TDLLMDIForm

TDLLMDIForm::TDLLMDIForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn)
    : TCRMAbstractor(Registry, std::move(FunctionName), PlugIn), FFormClass(FormClass) {}

TForm* TDLLMDIForm::GetForm() { return OwnForm(FForm, FFormName); }

void TDLLMDIForm::ShowOnPageControl(TForm* Form, bool Created, TObject* PlugIn) const {
  TPageControl* pages = RegistryCallbacks().HostPageControl;
  if (!pages) return;
  InterfacePtr<IPagedForm> paged = ObjectSupports<IPagedForm>(Form);
  if (!Created) {
    // A reused form must tell its own page through IPagedForm; without that no page is brought
    // forward.
    if (paged && paged->GetTabSheet()) pages->setCurrentWidget(paged->GetTabSheet());
    return;
  }
  auto* sheet = new TAdvTabSheet(pages);
  pages->setTabText(pages->indexOf(sheet), Form->windowTitle());
  pages->setCurrentWidget(sheet);
  // Kept on the sheet so that the registry can later tell which plug-in a control on this page
  // belongs to.
  sheet->PlugIn = PlugIn;
  sheet->Form = Form;
  // Tells the form its page, which the branch for reused forms asks for at the next opening.
  if (paged) paged->SetTabSheet(sheet);
}

void TDLLMDIForm::AppLinkExecute(TObject* Sender, const std::string& Params) {
  if (!CheckRights()) return;
  if (const TDLLMDIFormExecuteProc& run = RegistryCallbacks().DLLMDIFormExecuteProc) {
    // The callback works on a plain pointer, and what it leaves there is stored back, so GetForm
    // can find the form. It must be null or still alive at that moment.
    TForm* form = FForm;
    run(GetPlugIn(), FFormClass, FFormName, form, Sender, Params);
    FForm = form;
    return;
  }
  bool created = false;
  QPointer<QWidget> form = FindOrCreateForm(FFormClass, FFormName, FForm, &created);
  // A link clicked in a page's view opens its form for the same plug-in.
  ShowOnPageControl(form, created, Registry().GetPlugIn(qobject_cast<QWidget*>(Sender)));
  bool handled = true;
  try {
    Initialise(form, Sender, Params, handled);
    // Only a handled link enters the history, and an error in Initialise skips this line, whereas
    // the log row below is written in each case.
    if (handled) PushHistory(Params);
  } catch (...) {
  }
  // This kind logs the opening whatever the form's initialisation said.
  WriteLog(CaptionOf(form), "打开", DefaultAppLink());
  if (!form) return;
  if (handled)
    ShowMdiChild(form);
  else
    CloseFormWindow(form);
}

void TDLLMDIForm::Execute() {
  if (!CheckRights()) return;
  bool created = false;
  QPointer<QWidget> form = FindOrCreateForm(FFormClass, FFormName, FForm, &created);
  ShowOnPageControl(form, created, nullptr);
  if (InterfacePtr<IFunctionExecute> execute = ObjectSupports<IFunctionExecute>(form))
    execute->BeforeExecute(GetFunctionName());
  // Shown before initialisation, unlike in TCRMFunction, so the answer to the default link cannot
  // keep the form from appearing.
  ShowMdiChild(form);
  const std::string params = DefaultAppLink();
  InitialiseAndRecord(form, nullptr, params, params, true);
  if (!form) return;
  if (InterfacePtr<IFunctionExecute> execute = ObjectSupports<IFunctionExecute>(form))
    execute->AfterExecute(GetFunctionName());
}

// ---- TDLLTabSheet

TDLLTabSheet::TDLLTabSheet(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn)
    : TCRMAbstractor(Registry, std::move(FunctionName), PlugIn), FFormClass(FormClass) {}

TForm* TDLLTabSheet::GetForm() {
  TPageControl* pages = RegistryCallbacks().HostPageControl;
  if (!pages) return nullptr;
  // The first sheet marked with this function's name decides, even if it yields no form. Pages of
  // other types are passed over.
  for (int i = 0; i < pages->count(); ++i) {
    auto* sheet = qobject_cast<TAdvTabSheet*>(pages->widget(i));
    if (!sheet || sheet->FunctionName != GetFunctionName()) continue;
    InterfacePtr<TWGCTabSheetInterface> page = Supports<TWGCTabSheetInterface>(sheet->GetPageInterface());
    TComponent* component = page ? page->GetTabComponent() : nullptr;
    return component ? qobject_cast<QWidget*>(component->parent()) : nullptr;
  }
  return nullptr;
}

void TDLLTabSheet::Execute() {}

void TDLLTabSheet::AppLinkExecute(TObject* Sender, const std::string& Params) {
  const TRegistryCallbacks& callbacks = RegistryCallbacks();
  if (!callbacks.DLLTabSheetExecuteProc || !callbacks.HostPageControl) return;
  TObject* page = callbacks.DLLTabSheetExecuteProc(callbacks.HostPageControl, GetPlugIn(), FFormClass, Sender, Params);
  // This mark is what GetForm searches by. A null result or a page of another type stays unmarked
  // and is not found there.
  if (auto* sheet = qobject_cast<TAdvTabSheet*>(page)) sheet->FunctionName = GetFunctionName();
}

// ---- TDLLOptionFrame

TDLLOptionFrame::TDLLOptionFrame(TFunctionHost& Registry, std::string FunctionName, TClass FrameClass, TObject* PlugIn)
    : TCRMAbstractor(Registry, std::move(FunctionName), PlugIn), FFrameClass(FrameClass) {}

void TDLLOptionFrame::Execute() {
  std::string page = GetFunctionName();
  const std::string group = "选项编辑.";
  // Removes each occurrence of the group with its point: "选项编辑.A" becomes "A". The search restarts
  // from the beginning and every pass shortens the text, so it ends.
  for (std::size_t at; (at = page.find(group)) != std::string::npos;) page.erase(at, group.size());
  Registry().AppNavigate(nullptr, "app://sysoption?PageControl=" + page);
}
