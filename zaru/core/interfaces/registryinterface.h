/*
 * Fixes the call signatures through which the registry and the client shell reach each other, plus
 * one interface for task editors. The callbacks are std::function values, so calling one that was
 * never set throws std::bad_function_call; test it first. Some aliases name the same type, such as
 * TCheckRights and TCheckFunctionNameProc, or TDLLModalFormExecuteProc and TDLLClassExecuteProc,
 * so the compiler accepts one in place of the other. Under the text-buffer rule each count holds
 * the capacity before a call and the full length after it: 12 bytes offered to a buffer of 8
 * return 12, and a retry needs 13.
 */
#pragma once

// What the function registry keeps besides its entries: task editors and the callbacks the client
// shell installs. The registry also asks registered objects for IExecuteObject
// (servicesinterface.h); there is one such interface.

#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <cstdint>
#include <functional>
#include <string>

// Its single operation takes vtable slot 3, after the three inherited from IInterface, so further
// operations may only be appended, and modules built against the old layout would still find this
// one in place. The operation is neither noexcept nor returns an HRESULT: GuardedCheck does not
// apply, and an exception thrown by an implementer reaches the caller directly.
class ZARU_EXPORT ITaskEditor : public IInterface {
 public:
  // Supports<ITaskEditor> sends this value to QueryInterface, and MatchChain compares it with the
  // one requested before trying the parent. Without this declaration the name would resolve to the
  // GUID of IInterface, HasIID would be false, and asking for a task editor would no longer
  // compile.
  static constexpr TGUID IID = MakeGUID("{2CA532E4-12D9-4749-8C20-BA6E6556A68E}");
  using Parent = IInterface;

  // The link text that stands for the task in generated HTML.
  virtual void GetTaskLinkFormat(std::string& Text) = 0;

 protected:
  // Being protected, it stops callers from deleting an editor through this interface; they give up
  // their reference with _Release, normally through InterfacePtr. It stays non-virtual because a
  // virtual destructor would add vtable entries and shift the slots of interfaces derived from
  // this one.
  ~ITaskEditor() = default;
};

using TNavigateProc = std::function<void(TObject* Sender, const std::string& URL)>;
using TCheckRights = std::function<bool(const std::string& FunctionName)>;
using TCheckFunctionNameProc = std::function<bool(const std::string& FunctionName)>;
using TGetConnectionFunc = std::function<InterfacePtr<IConnection>(const char* ConnName)>;
using TRegisterMenuItemProc = std::function<void(const char* MenuCaption, const char* Href, TObject* obj)>;
using THelpDemoProc = std::function<void(const std::string& Caption)>;
using TGetGlobalRecordsetFunc = std::function<TDataSet*(const char* szRecordName)>;
using TUpdateGlobalDatasetProc = std::function<void(const std::string& szReocordName, const std::string& szCaption,
                                                    const std::string& szCommand)>;
using TLocateGlobalDatasetProc = std::function<void(const char* szReocordName, const char* szCommand)>;
using TGetOptionValueFunc = std::function<std::string(const std::string& OptionName)>;
using TSetOptionValueProc = std::function<void(const std::string& OptionName, const std::string& OptionValue)>;
using TGetReceiptNoFunc = std::function<std::string(const std::string& ReceiptType)>;
using TGetStringInfo = std::function<std::string()>;
using TGetOpenVisitedHistoryProc = std::function<void(const char* RecordsetName, std::int32_t index)>;
using TGlobalRSUpdateTreeViewProc = std::function<void(const char* RecordsetName, TTreeNode* TreeNode)>;
using TRegisterObserverProc =
    std::function<void(const std::string& ASubjectName, TComponent* AObj, TObserverUpdateProcedure AProcedure)>;
using TUnRegisterObserverProc = std::function<void(const std::string& ASubjectName, TObject* AObj)>;
using TCloseFormProc = std::function<bool(TForm* AForm)>;
// Output text buffers pair with the counts that follow them, in order (Mark with Count1 ...
// CurrentValue with Count4).
using TGetOptionValueExProc =
    std::function<void(const char* szUserCode, const char* sOptionName, char* ResultValue, std::int32_t& Count)>;
using TSetOptionValueExProc =
    std::function<void(const char* szUserCode, const char* sOptionName, const char* OptionValue)>;
using TGetReceiptNoSettingProc =
    std::function<void(const char* ReceiptName, char* Mark, char* Time, char* Length, char* CurrentValue,
                       std::int32_t& Count1, std::int32_t& count2, std::int32_t& Count3, std::int32_t& Count4)>;
using TSetReceiptNoSettingProc = std::function<void(const char* ReceiptName, const char* Mark, const char* Time,
                                                    const char* Length, const char* CurrentValue)>;
using TUpdateNavigateBtnProc = std::function<void()>;
using TDLLModalFormExecuteProc = std::function<void(TObject* APlugIn, TComponentClass FormClass, TObject* Sender,
                                                    const std::string& Request)>;
using TDLLClassExecuteProc =
    std::function<void(TObject* APlugIn, TClass AClass, TObject* Sender, const std::string& Request)>;
// The callee updates FormName and FForm.
using TDLLMDIFormExecuteProc =
    std::function<void(TObject* APlugIn, TComponentClass FormClass, std::string& FormName, TForm*& FForm,
                       TObject* Sender, const std::string& Request)>;
using TDLLTabSheetExecuteProc = std::function<TObject*(TPageControl* PageControl, TObject* APlugIn,
                                                       TComponentClass FormClass, TObject* Sender,
                                                       const std::string& Request)>;
using TExtraApplinkExecuteProc =
    std::function<void(TObject* Sender, const std::string& AppLink, const std::string& Request)>;
using TQueryExeucteProc = std::function<void(const std::string& Caption, const std::string& Query, bool Flag)>;

// Declared with the others; nothing sets or calls them yet.
using TGetInfoFunc = std::function<bool(std::int32_t& UserNo, char* szUserCode, std::int32_t& Count1,
                                        char* szUserName, std::int32_t& Count2)>;
using TRightsAccessFunc = std::function<bool(const char* TableName, const char* KeyField, const char* iNos)>;
using TImportDataProc = std::function<void(TDataSet* Dataset, std::int32_t DataType)>;
