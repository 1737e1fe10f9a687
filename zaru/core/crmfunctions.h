#pragma once

// The function registry: every window, dialog and class of the client is registered here under
// a unique function name and opened by name or by app link. The same object is the host services
// interface handed to every plug-in, the host of the kinds it holds (functionkinds.h), and keeps
// the callbacks the client shell installs (registrycallbacks.h).

#include "platform/text/stringlist.h"
#include "zaru/core/functionkinds.h"
#include "zaru/core/interfaces/registryinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/registrysettings.h"
#include "zaru/core/zaru_global.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TNotifyEvent = std::function<void(TObject* Sender)>;

class QWidget;

// A task editor made for one use; the object goes with the handle.
class ZARU_EXPORT TTaskEditorInstance {
 public:
  TTaskEditorInstance() = default;
  explicit TTaskEditorInstance(TObject* Object);
  explicit operator bool() const { return static_cast<bool>(FEditor); }
  ITaskEditor* operator->() const { return FEditor.get(); }

 private:
  std::unique_ptr<TObject> FObject;
  InterfacePtr<ITaskEditor> FEditor;  // released before the object goes
};

class ZARU_EXPORT TCRMFunctions final : public HostSingleton<IServicesInterface>, public TFunctionHost {
 public:
  // What the registry needs of the logged-in user's context. Every member may be empty; an empty
  // one answers nothing.
  struct HostContext {
    std::function<std::string()> InstallRoot;  // where REDAV\Setting.ini is looked for
    std::function<std::string()> UserName;
    std::function<QString(const QString& Name)> GetUserProperties;
    std::function<QString(const QString& Name)> GetVariables;
    std::function<void(const QString& Name, const QString& Value)> SetVariables;
    std::function<bool(TDataSet* DataSet, QString& Name)> RegisterDataset;
    std::function<bool(const QString& Name)> UnRegisterDataset;
    std::function<TDataSet*(const QString& Name)> GetDataset;
  };
  static void SetHostContext(HostContext Context);

  // The registry of the process, made by the first call (the start-up of the client, once the
  // installation root is known): it reads its settings and becomes the app-link handler of the
  // record views and browser windows. It lives until the process ends.
  static TCRMFunctions* GetInstance();

  explicit TCRMFunctions(TRegistrySettings Settings = {});
  ~TCRMFunctions();
  TCRMFunctions(const TCRMFunctions&) = delete;
  TCRMFunctions& operator=(const TCRMFunctions&) = delete;

  // Registrations raise ECRMFunctionError for a name already registered in any letter case.
  // The host's own kinds keep Order as attribute "Order".
  bool RegisterFunction(const std::string& FunctionName, TClass FormClass, const std::string& Order);
  bool RegisterQuery(const std::string& FunctionName, const std::string& Query, const std::string& Order);
  bool RegisterTabSheet(const std::string& FunctionName, TClass FormClass, const std::string& Order);
  bool RegisterModalForm(const std::string& FunctionName, TClass FormClass, const std::string& Order);
  // Nothing for a name not registered; an empty value removes the attribute.
  void RegisterFunctionAttribute(std::string_view FunctionName, std::string_view AttrName, std::string_view Value);

  TCRMAbstractor* GetFunction(std::string_view Name) const;
  TCRMAbstractor* GetFuncByAlias(std::string_view Alias) const;
  bool QueryFunction(std::string_view Name) const;
  // By name, else by alias; false when neither finds one.
  bool CallFunction(std::string_view Name);
  TForm* GetActiveForm(std::string_view Name) const;
  const std::vector<std::unique_ptr<TCRMAbstractor>>& GetList() const { return FFunctions; }

  // App links go to AppNavigate, other addresses to the shell's NavigateProc.
  void Navigate(TObject* Sender, const std::string& URL);
  // Opens the first function whose AppLink is the link's name; a link nobody claims goes to
  // ExtraAppLinkExecuteProc, or is dropped.
  void AppNavigate(TObject* Sender, const std::string& URL) override;

  // Adds the class under Name or replaces the class of that name.
  void RegisterTaskEditor(const std::string& Name, TComponentClass EditorClass);
  // A new editor of the class registered under Name; empty when there is none.
  TTaskEditorInstance GetTaskEditor(std::string_view Name) const;
  // The task editor's link text, else the function's ApplinkFormat, else a link made of its
  // AppLink and Name; empty for a name not registered.
  std::string GetApplinkFormat(std::string_view Name) const;
  void GetAppLinks(TStringList& List) const;
  void GetLoginInterface(TStringList& List) const;
  void ExecuteLoginInterface(std::string_view Value);

  // The plug-in object recorded on the tab sheet of the control's form.
  TObject* GetPlugIn(TControl* Browser) const override;

  // A two-level menu of the visible functions in Menu (a menu or a menu bar): one sub-menu per
  // group (item 0 of alias-or-name, the first function of a group naming it), groups ordered by
  // item 0 of Order, inserted at i + Position (at i when Position is beyond the last existing
  // entry); under each group its functions ordered by item 1 of Order, captioned with item 1 of
  // alias-or-name. An entry carries its function name as data and calls OnClick with itself.
  void InitMenu(QWidget* Menu, const TNotifyEvent& OnClick, int Position);
  // Unregisters the plug-in's class, modal-form and tab-sheet functions; its MDI forms and option
  // frames stay.
  void ClearPlugInFunctions(TObject* PlugIn);
  // Nothing to do: the registry lives until the process ends.
  void ClearInstance() {}

  // Newest first, one entry per caption, at most ten.
  void PushCommandHistory(const TCRMAbstractor& Function, TCommandHistory History) override;
  const TStringList& GetCommandHistories() const { return FHistory; }
  void ExecuteCommandHistories(int Index);

  std::string GetCurrentUser() const;
  bool DialectOn() const { return FSettings.Dialect; }
  bool LogOn() const { return FSettings.Log; }
  // One Sys_Log row through the shell's connection, while logging is on.
  void WriteLog(const std::string& WindowsName, const std::string& Operation, const std::string& FunctionName,
                const std::string& AppLink) const override;

  // The callback slots. Each setter replaces its slot; all may run before the registry exists.
  static void SetNavigateProc(TNavigateProc Proc);
  static void SetCheckRightsFunc(TCheckRights Func);
  static void SetGetConnectionProc(TGetConnectionFunc Proc);
  static void SetHelpDemoProc(THelpDemoProc Proc);
  static void SetGetGlobalRecordsetFunc(TGetGlobalRecordsetFunc Func);
  static void SetUpdateGlobalDatasetProc(TUpdateGlobalDatasetProc Proc);
  static void SetUpdateGlobalDatasetByFilterProc(TUpdateGlobalDatasetProc Proc);
  static void SetLocateGlobalDatasetProc(TLocateGlobalDatasetProc Proc);
  static void SetOpenVisitedHistoryProc(TGetOpenVisitedHistoryProc Proc);
  static void SetGlobalRSUpdateTreeViewProc(TGlobalRSUpdateTreeViewProc Proc);
  static void SetGetOptionValueFunc(TGetOptionValueFunc Func);
  static void SetSetOptionValueProc(TSetOptionValueProc Proc);
  static void SetGetReceiptNoFunc(TGetReceiptNoFunc Func);
  static void SetRegisterObserverProc(TRegisterObserverProc Proc);
  static void SetUnRegisterObserverProc(TUnRegisterObserverProc Proc);
  static void SetGetOptionValueExProc(TGetOptionValueExProc Proc);
  static void SetSetOptionValueExProc(TSetOptionValueExProc Proc);
  static void SetGetReceiptNoSettingProc(TGetReceiptNoSettingProc Proc);
  static void SetSetReceiptNoSettingProc(TSetReceiptNoSettingProc Proc);
  static void SetDLLFormExecuteProc(TDLLModalFormExecuteProc Proc);
  static void SetDLLClassExecuteProc(TDLLClassExecuteProc Proc);
  static void SetDLLMDIFormExecuteProc(TDLLMDIFormExecuteProc Proc);
  static void SetDLLTabSheetExecuteProc(TDLLTabSheetExecuteProc Proc);
  static void SetExtraAppLinkExecuteProc(TExtraApplinkExecuteProc Proc);
  static void SetRegisterMenuItemProc(TRegisterMenuItemProc Proc);
  static void SetGetImeNameFunc(TGetStringInfo Func);
  static void SetCheckFunctionNameProc(TCheckFunctionNameProc Proc);
  static void SetCloseFormProc(TCloseFormProc Proc);
  static void SetUpdateNavigateBtnProc(TUpdateNavigateBtnProc Proc);
  static void SetQueryExeucteProc(TQueryExeucteProc Proc);
  static void SetPageControl(TPageControl* PageControl);

  // IInterface
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;

  // IServicesInterface, in slot order
  bool RegisterDLLModalForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) override;
  bool RegisterDLLTabSheet(const char* FunctionName, TClass FormClass, TObject* APlugIn) override;
  void RegisterFunctionAttr(const char* FunctionName, const char* AttrName, const char* AttrValue) override;
  bool UnRegisterFunction(const char* FunctionName) override;
  void WGC_Navigate(TObject* Sender, const std::string& URL) override;
  bool RegisterDLLClass(const char* FunctionName, TClass AClass, TObject* APlugIn) override;
  void GetConnection(const char* ConnName, InterfacePtr<IConnection>& Result) override;
  void RegisterMenuItem(const char* MenuCaption, const char* Href, TObject* obj) override;
  // -1: no such function; -2: it has no open form; -3: the form takes no requests.
  std::int32_t Request(const char* FunctionName, const char* Param1, const char* Param2, std::int32_t& Value) override;
  bool RegisterDLLMDIForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) override;
  void Call(const char* FunctionName) override;
  void HelpDemo(const char* Caption) override;
  void GetAppLinkFormat(const char* FunctionName, char* Buffer, std::int32_t& Len) override;
  void GetAllAppLinks(TStringList& List) override;
  TAppNavigate2 GetAppNavigateProc() override;
  TDataSet* GetGlobalRecordset(const char* szRecordName) override;
  void UpdateGlobalDataset(const char* szRecordName, const char* szCaption, const char* szCommand) override;
  void UpdateGlobalDatasetByFilter(const char* szRecordName, const char* szCaption, const char* szCommand) override;
  void LocateGlobalDataset(const char* szRecordName, const char* szCommand) override;
  void SetOptionValue(const char* OptionName, const char* OptionValue, std::int32_t& Reserved) override;
  bool GetOptionValue(const char* OptionName, char* Buffer, std::int32_t& Len) override;
  bool GetReceiptNo(const char* ReceiptType, char* Buffer, std::int32_t& Len) override;
  bool GetImeName(char* Buffer, std::int32_t& Len) override;
  void OpenVisitedHistory(const char* RecordsetName, std::int32_t Index) override;
  void GlobalRSUpdateTreeViews(const char* RecordsetName, TTreeNode* TreeNode) override;
  bool CheckFunctionName(const char* FunctionName) override;
  void RegisterObserver(const char* ASubjectName, TComponent* AObj, TObserverUpdateProcedure AProcedure) override;
  void UnRegisterObserver(const char* ASubjectName, TObject* AObj) override;
  void GetExpressObject(InterfacePtr<IExpress>& Result) override;
  bool CloseForm(TForm* AForm) override;
  bool RegisterOptionFrame(const char* FunctionName, TClass FrameClass, TObject* APlugIn) override;
  void GetOptionValueEx(const char* szUserCode, const char* sOptionName, char* ResultValue,
                        std::int32_t& Count) override;
  void SetOptionValueEx(const char* szUserCode, const char* sOptionName, const char* OptionValue) override;
  void GetReceiptNoSetting(const char* ReceiptName, char* Mark, char* Time, char* Length, char* CurrentValue,
                           std::int32_t& Count1, std::int32_t& Count2, std::int32_t& Count3,
                           std::int32_t& Count4) override;
  void SetReceiptNoSetting(const char* ReceiptName, const char* Mark, const char* Time, const char* Length,
                           const char* CurrentValue) override;
  void UpdateForm(TComponent* Form) override;
  // Replaces the captions of the form's labels through the dialect list, once each.
  void LoadDialect(TComponent* Form) override;
  bool IsOnLine() override;
  void RequestServer(const std::string& Request, std::string& Response, std::int32_t Timeout) override;
  void SendFile(const std::string& Name1, const std::string& Name2, std::int32_t Mode, std::string& Reply) override;
  void GetFile(const std::string& S1, const std::string& S2, const std::string& S3, const std::string& S4,
               std::int32_t Mode, std::string& Reply) override;
  void SetServerPort(const std::string& Host, std::int32_t Port) override;
  void Encrypt(const std::string& S, std::string& Result) override;
  void Decrypt(const std::string& S, std::string& Result) override;
  void GetICDriver(InterfacePtr<IICDriver>& Result) override;
  void GetCustomerDisplay(InterfacePtr<IPosDevice>& Result) override;
  void GetPosPrinter(const std::string& Name, InterfacePtr<IPosDevice>& Result) override;
  QString GetUserProperties(const QString& Name) override;
  HRESULT GetSystemVariable(const QString& Name, QString& Result) noexcept override;
  HRESULT SetSystemVariable(const QString& Name, const QString& Value) noexcept override;
  HRESULT RegisterDataset(TDataSet* DataSet, QString& Name, bool& Result) noexcept override;
  HRESULT UnRegisterDataset(const QString& Name, bool& Result) noexcept override;
  HRESULT GetDataset(const QString& Name, TDataSet*& Result) noexcept override;

 private:
  bool Add(std::unique_ptr<TCRMAbstractor> Function);
  bool AddHost(std::unique_ptr<TCRMAbstractor> Function, const std::string& Order);

  std::vector<std::unique_ptr<TCRMAbstractor>> FFunctions;
  TStringList FTaskEditors;  // name -> class
  TStringList FHistory;      // caption -> TCommandHistory
  TRegistrySettings FSettings;
};
