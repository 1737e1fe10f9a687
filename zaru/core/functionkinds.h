#pragma once

// The registered functions: what every registry entry keeps, and the nine kinds that decide how a
// function opens from a menu, a button or by name (Execute) or from an app link (AppLinkExecute).

#include "platform/text/stringlist.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QPointer>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <string_view>

class TCRMAbstractor;

// One entry of the command history: the function and the link that reopens it.
struct TCommandHistory {
  std::string FunctionName;
  std::string Link;  // AppLink value + "?" + the parameters it was opened with
};

// What an opening needs of the registry that holds the function: the registry hands itself to
// every kind as this, so the kinds know nothing of the registry beyond it.
class ZARU_EXPORT TFunctionHost {
 public:
  // Replaces the captions of the form's labels through the dialect list.
  virtual void LoadDialect(TComponent* Form) = 0;
  virtual void PushCommandHistory(const TCRMAbstractor& Function, TCommandHistory History) = 0;
  // One operation-log row, while logging is on.
  virtual void WriteLog(const std::string& WindowsName, const std::string& Operation, const std::string& FunctionName,
                        const std::string& AppLink) const = 0;
  // The plug-in object recorded on the tab sheet of the control's form.
  virtual TObject* GetPlugIn(TControl* Browser) const = 0;
  virtual void AppNavigate(TObject* Sender, const std::string& URL) = 0;

 protected:
  ~TFunctionHost() = default;
};

// A registration the registry refuses, or a function that cannot open as asked.
class ZARU_EXPORT ECRMFunctionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZARU_EXPORT TCRMAbstractor {
 public:
  TCRMAbstractor(TFunctionHost& Registry, std::string FunctionName, TObject* PlugIn = nullptr);
  virtual ~TCRMAbstractor();
  TCRMAbstractor(const TCRMAbstractor&) = delete;
  TCRMAbstractor& operator=(const TCRMAbstractor&) = delete;

  // The function's open form; none when it is closed or the kind has none.
  virtual TForm* GetForm();
  virtual void Execute() = 0;
  virtual void AppLinkExecute(TObject* Sender, const std::string& Params);

  const std::string& GetFunctionName() const { return FFunctionName; }
  TObject* GetPlugIn() const { return FPlugIn; }

  // Names compare without regard to case ("AppLink" and "Applink" are one attribute); a value
  // reads back with its ASCII letters upper-cased, and an empty value counts as missing.
  std::string GetAttribValue(std::string_view Name, std::string_view Default = "") const;
  // An empty value removes the attribute.
  void SetAttribValue(std::string_view Name, std::string_view Value);

  // The alias (or the name) after its first "."; the whole text when it has none.
  std::string GetCaption() const;
  int GetItemCount() const;
  // Parts of the alias-or-name and of Order, split at "." by the platform's delimited-text rules
  // (a blank ends a part too); empty for a part that does not exist.
  std::string GetItemName(int Index) const;
  std::string GetItemOrder(int Index) const;

 protected:
  TFunctionHost& Registry() const { return FRegistry; }

  // The steps the kinds are made of.
  // Rights: the shell's CheckRightsFunc must grant the function, else the user is told.
  bool CheckRights() const;
  // A new form of the class, its labels through the dialect.
  TForm* CreateForm(TClass FormClass) const;
  // The function's own form while it is open: the application's form named FormName that Form
  // still holds. Another function's form that took the name after this one's was freed is not it.
  static TForm* OwnForm(const QPointer<QWidget>& Form, const std::string& FormName);
  // OwnForm, else a new application form whose unique name FormName then keeps. Closing it
  // frees it, so the next opening builds it anew.
  TForm* FindOrCreateForm(TClass FormClass, std::string& FormName, QPointer<QWidget>& Form,
                          bool* Created = nullptr) const;
  // ApplinkInit when the object offers ICRMApplink; Handled arrives true. Answers whether it did.
  static bool Initialise(TObject* Target, TObject* Sender, const std::string& Params, bool& Handled);
  // The step most openings share: Initialise with its errors swallowed (forms may raise in
  // ApplinkInit and still be shown), then, when the link was handled, the history entry for
  // Params and the "打开" row with Logged. With FromMenu a form without ICRMApplink records
  // nothing. Answers Handled.
  bool InitialiseAndRecord(TObject* Target, TObject* Sender, const std::string& Params, const std::string& Logged,
                           bool FromMenu);
  void PushHistory(const std::string& Params);
  void WriteLog(const std::string& Caption, const std::string& Operation, const std::string& Text) const;
  std::string DefaultAppLink() const { return GetAttribValue("DefaultAppLink"); }

 private:
  std::string AliasOrName() const;

  TFunctionHost& FRegistry;
  std::string FFunctionName;
  tarvix::text::StringList FAttributes;
  TObject* FPlugIn;
};

// A host MDI form: one window per function, reused while it is open.
class ZARU_EXPORT TCRMFunction final : public TCRMAbstractor {
 public:
  TCRMFunction(TFunctionHost& Registry, std::string FunctionName, TClass FormClass);
  TForm* GetForm() override;
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FFormClass;
  std::string FFormName;
  QPointer<QWidget> FForm;
};

// A query the shell runs through its QueryExeucteProc.
class ZARU_EXPORT TCRMQuery final : public TCRMAbstractor {
 public:
  TCRMQuery(TFunctionHost& Registry, std::string FunctionName, std::string Query);
  // A link's parameters are not used.
  void Execute() override;

 private:
  std::string FQuery;
};

// A host modal form, made anew for every opening.
class ZARU_EXPORT TCRMModalForm final : public TCRMAbstractor {
 public:
  TCRMModalForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass);
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FFormClass;
};

// A host form whose content goes onto a page of the host page control.
class ZARU_EXPORT TCRMTabSheet final : public TCRMAbstractor {
 public:
  TCRMTabSheet(TFunctionHost& Registry, std::string FunctionName, TClass FormClass);
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FFormClass;
};

// A plug-in class opened only from links; its instance lives by reference counting when it
// offers IExecuteObject and is freed at once otherwise.
class ZARU_EXPORT TDLLClass final : public TCRMAbstractor {
 public:
  TDLLClass(TFunctionHost& Registry, std::string FunctionName, TClass AClass, TObject* PlugIn);
  // Raises ECRMFunctionError: the class has nothing to open without a link.
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FClass;
};

// A plug-in modal form, made anew for every opening.
class ZARU_EXPORT TDLLModalForm final : public TCRMAbstractor {
 public:
  TDLLModalForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn);
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FFormClass;
};

// A plug-in MDI form: one window per function, reused while it is open.
class ZARU_EXPORT TDLLMDIForm final : public TCRMAbstractor {
 public:
  TDLLMDIForm(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn);
  TForm* GetForm() override;
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  // With a host page control: a new form gets a page of its own, a reused one has its page
  // brought to the front.
  void ShowOnPageControl(TForm* Form, bool Created, TObject* PlugIn) const;
  TClass FFormClass;
  std::string FFormName;
  QPointer<QWidget> FForm;
};

// A plug-in page the shell's DLLTabSheetExecuteProc puts on the host page control.
class ZARU_EXPORT TDLLTabSheet final : public TCRMAbstractor {
 public:
  TDLLTabSheet(TFunctionHost& Registry, std::string FunctionName, TClass FormClass, TObject* PlugIn);
  TForm* GetForm() override;
  void Execute() override;
  void AppLinkExecute(TObject* Sender, const std::string& Params) override;

 private:
  TClass FFormClass;
};

// A plug-in page of the options window, opened there through the link "sysoption".
class ZARU_EXPORT TDLLOptionFrame final : public TCRMAbstractor {
 public:
  TDLLOptionFrame(TFunctionHost& Registry, std::string FunctionName, TClass FrameClass, TObject* PlugIn);
  // A link's parameters are not used.
  void Execute() override;
  // What the options window makes the page of.
  TClass GetFrameClass() const { return FFrameClass; }

 private:
  TClass FFrameClass;
};
