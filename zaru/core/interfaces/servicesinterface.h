#pragma once

// The host services every loaded module receives, and the optional interfaces the function
// registry asks of the forms and objects it opens.

#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/icdriverinterface.h"
#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/interfaces/posdeviceinterface.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

using TAppNavigate2 = std::function<void(TObject* Sender, const std::string& URL)>;
using TObserverUpdateProcedure = std::function<void()>;

// Offered by every form or object the registry opens from a link.
class ZARU_EXPORT ICRMApplink : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{25FED13D-D6F9-4779-B74A-48DBC23346AA}");
  using Parent = IInterface;

  // Params is the part of the link after "?". Handled arrives true; false makes the registry close
  // the form and record neither history nor log.
  virtual void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) = 0;

 protected:
  ~ICRMApplink() = default;
};

// Marks a registered class whose instances live by reference counting.
class ZARU_EXPORT IExecuteObject : public ICRMApplink {
 public:
  static constexpr TGUID IID = MakeGUID("{C1D65D8A-F650-4D38-87C1-B3C691C36E74}");
  using Parent = ICRMApplink;

  // Nobody calls it; implementers leave it empty.
  virtual void Execute() = 0;

 protected:
  ~IExecuteObject() = default;
};

class ZARU_EXPORT ICRMModalFormCanLoad : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{1DE5C172-6219-49DC-A4F9-0A3263856497}");
  using Parent = IInterface;

  // False keeps the registry from showing the modal form.
  virtual bool CanLoad() = 0;

 protected:
  ~ICRMModalFormCanLoad() = default;
};

// How an open function form answers IServicesInterface::Request.
class ZARU_EXPORT IFunctionRequest : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{08B0276D-F303-4F2D-8570-FD2BF1E6F453}");
  using Parent = IInterface;

  virtual std::int32_t Request(const char* Param1, const char* Param2, std::int32_t& Value) = 0;

 protected:
  ~IFunctionRequest() = default;
};

// A visited state of a global recordset.
class ZARU_EXPORT IVisitedHistory : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{8FFBAC93-1502-40F9-8153-5091579BDB2F}");
  using Parent = IInterface;

  virtual void GetCommandText(std::string& Result) = 0;

 protected:
  ~IVisitedHistory() = default;
};

class ZARU_EXPORT IGlobalRecordsetFrame : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{47A62334-E509-4DFB-A471-B6E6BF8888AB}");
  using Parent = IInterface;

  virtual void RecordsetReopened() = 0;

 protected:
  ~IGlobalRecordsetFrame() = default;
};

// Ties an MDI function form to its tab sheet on the host page control.
class ZARU_EXPORT IPagedForm : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{795D22B0-8DE3-422D-A09A-E06A6EF26C1F}");
  using Parent = IInterface;

  virtual void SetTabSheet(TTabSheet* Sheet) = 0;
  virtual TTabSheet* GetTabSheet() = 0;
  virtual void Reserved3(std::int32_t Value1, std::int32_t Value2) = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;

 protected:
  ~IPagedForm() = default;
};

// Called around a plain (link-less) opening of an MDI function form.
class ZARU_EXPORT IFunctionExecute : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{EE14DB44-7388-409F-AB32-3AB0251DEB71}");
  using Parent = IInterface;

  virtual void BeforeExecute(const std::string& FunctionName) = 0;
  virtual void AfterExecute(const std::string& FunctionName) = 0;

 protected:
  ~IFunctionExecute() = default;
};

// An option page a plug-in registers with the options window.
class ZARU_EXPORT IOptionFrame : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{04294787-D195-4854-94FA-975774AC8B20}");
  using Parent = IInterface;

  virtual void LoadOptions(const char* Profile) = 0;
  // False, with a message of at most 1024 bytes, stops saving.
  virtual bool CheckOptions(char* Msg, std::int32_t& Len) = 0;
  virtual void SaveOptions(const char* Profile) = 0;

 protected:
  ~IOptionFrame() = default;
};

class ZARU_EXPORT ICRMTabSheet : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{891EF45E-41C4-4846-9872-0D915186DBF8}");
  using Parent = IInterface;

  // The content the registry moves onto the new tab sheet.
  virtual TControl* GetControl() = 0;

 protected:
  ~ICRMTabSheet() = default;
};

// What the host offers the shell, every plug-in and the connection provider. The registry
// implements it as a HostSingleton. Operations 15 and 48 are native, 49-53 guarded, the others
// standard.
class ZARU_EXPORT IServicesInterface : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{98585CCA-638A-484D-9B06-00877B3D7729}");
  using Parent = IInterface;

  virtual bool RegisterDLLModalForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) = 0;
  virtual bool RegisterDLLTabSheet(const char* FunctionName, TClass FormClass, TObject* APlugIn) = 0;
  virtual void RegisterFunctionAttr(const char* FunctionName, const char* AttrName, const char* AttrValue) = 0;
  virtual bool UnRegisterFunction(const char* FunctionName) = 0;
  virtual void WGC_Navigate(TObject* Sender, const std::string& URL) = 0;
  virtual bool RegisterDLLClass(const char* FunctionName, TClass AClass, TObject* APlugIn) = 0;
  virtual void GetConnection(const char* ConnName, InterfacePtr<IConnection>& Result) = 0;
  virtual void RegisterMenuItem(const char* MenuCaption, const char* Href, TObject* obj) = 0;
  virtual std::int32_t Request(const char* FunctionName, const char* Param1, const char* Param2,
                               std::int32_t& Value) = 0;
  virtual bool RegisterDLLMDIForm(const char* FunctionName, TClass FormClass, TObject* APlugIn) = 0;
  virtual void Call(const char* FunctionName) = 0;
  virtual void HelpDemo(const char* Caption) = 0;
  virtual void GetAppLinkFormat(const char* FunctionName, char* Buffer, std::int32_t& Len) = 0;
  virtual void GetAllAppLinks(TStringList& List) = 0;
  virtual TAppNavigate2 GetAppNavigateProc() = 0;
  virtual TDataSet* GetGlobalRecordset(const char* szRecordName) = 0;
  virtual void UpdateGlobalDataset(const char* szRecordName, const char* szCaption, const char* szCommand) = 0;
  virtual void UpdateGlobalDatasetByFilter(const char* szRecordName, const char* szCaption,
                                           const char* szCommand) = 0;
  virtual void LocateGlobalDataset(const char* szRecordName, const char* szCommand) = 0;
  virtual void SetOptionValue(const char* OptionName, const char* OptionValue, std::int32_t& Reserved) = 0;
  virtual bool GetOptionValue(const char* OptionName, char* Buffer, std::int32_t& Len) = 0;
  virtual bool GetReceiptNo(const char* ReceiptType, char* Buffer, std::int32_t& Len) = 0;
  virtual bool GetImeName(char* Buffer, std::int32_t& Len) = 0;
  virtual void OpenVisitedHistory(const char* RecordsetName, std::int32_t Index) = 0;
  virtual void GlobalRSUpdateTreeViews(const char* RecordsetName, TTreeNode* TreeNode) = 0;
  virtual bool CheckFunctionName(const char* FunctionName) = 0;
  virtual void RegisterObserver(const char* ASubjectName, TComponent* AObj, TObserverUpdateProcedure AProcedure) = 0;
  virtual void UnRegisterObserver(const char* ASubjectName, TObject* AObj) = 0;
  virtual void GetExpressObject(InterfacePtr<IExpress>& Result) = 0;
  virtual bool CloseForm(TForm* AForm) = 0;
  virtual bool RegisterOptionFrame(const char* FunctionName, TClass FrameClass, TObject* APlugIn) = 0;
  // ResultValue is a text buffer whose length is Count.
  virtual void GetOptionValueEx(const char* szUserCode, const char* sOptionName, char* ResultValue,
                                std::int32_t& Count) = 0;
  virtual void SetOptionValueEx(const char* szUserCode, const char* sOptionName, const char* OptionValue) = 0;
  // Mark, Time, Length and CurrentValue are text buffers whose lengths are Count1 to Count4.
  virtual void GetReceiptNoSetting(const char* ReceiptName, char* Mark, char* Time, char* Length,
                                   char* CurrentValue, std::int32_t& Count1, std::int32_t& Count2,
                                   std::int32_t& Count3, std::int32_t& Count4) = 0;
  virtual void SetReceiptNoSetting(const char* ReceiptName, const char* Mark, const char* Time,
                                   const char* Length, const char* CurrentValue) = 0;
  virtual void UpdateForm(TComponent* Form) = 0;
  virtual void LoadDialect(TComponent* Form) = 0;
  virtual bool IsOnLine() = 0;
  virtual void RequestServer(const std::string& Request, std::string& Response, std::int32_t Timeout) = 0;
  virtual void SendFile(const std::string& Name1, const std::string& Name2, std::int32_t Mode,
                        std::string& Reply) = 0;
  virtual void GetFile(const std::string& S1, const std::string& S2, const std::string& S3, const std::string& S4,
                       std::int32_t Mode, std::string& Reply) = 0;
  virtual void SetServerPort(const std::string& Host, std::int32_t Port) = 0;
  virtual void Encrypt(const std::string& S, std::string& Result) = 0;
  virtual void Decrypt(const std::string& S, std::string& Result) = 0;
  virtual void GetICDriver(InterfacePtr<IICDriver>& Result) = 0;
  virtual void GetCustomerDisplay(InterfacePtr<IPosDevice>& Result) = 0;
  virtual void GetPosPrinter(const std::string& Name, InterfacePtr<IPosDevice>& Result) = 0;
  virtual QString GetUserProperties(const QString& Name) = 0;
  virtual HRESULT GetSystemVariable(const QString& Name, QString& Result) noexcept = 0;
  virtual HRESULT SetSystemVariable(const QString& Name, const QString& Value) noexcept = 0;
  // Name receives the name the dataset is published under.
  virtual HRESULT RegisterDataset(TDataSet* DataSet, QString& Name, bool& Result) noexcept = 0;
  virtual HRESULT UnRegisterDataset(const QString& Name, bool& Result) noexcept = 0;
  virtual HRESULT GetDataset(const QString& Name, TDataSet*& Result) noexcept = 0;

 protected:
  ~IServicesInterface() = default;
};
