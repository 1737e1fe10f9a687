/*
 * Resets process-wide registration state and holds one shared list of text lines. The setters
 * write slots that outlive a single test, so a callback installed by one test stays reachable in
 * the next until the slots are emptied. The journal is separate state that the reset leaves alone,
 * so a test that reads it has to clear it itself.
 */
#pragma once

// What the registry tests share: every class-level slot back to empty, and a journal the test
// forms and classes write to.

#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"

#include <string>
#include <vector>

// Passes an empty value to each setter. A slot added later needs its line here too, or a lambda
// that refers to a finished test's locals could still be called.
inline void ClearRegistrySlots() {
  TCRMFunctions::SetHostContext({});
  TCRMFunctions::SetNavigateProc({});
  TCRMFunctions::SetCheckRightsFunc({});
  TCRMFunctions::SetGetConnectionProc({});
  TCRMFunctions::SetHelpDemoProc({});
  TCRMFunctions::SetGetGlobalRecordsetFunc({});
  TCRMFunctions::SetUpdateGlobalDatasetProc({});
  TCRMFunctions::SetUpdateGlobalDatasetByFilterProc({});
  TCRMFunctions::SetLocateGlobalDatasetProc({});
  TCRMFunctions::SetOpenVisitedHistoryProc({});
  TCRMFunctions::SetGlobalRSUpdateTreeViewProc({});
  TCRMFunctions::SetGetOptionValueFunc({});
  TCRMFunctions::SetSetOptionValueProc({});
  TCRMFunctions::SetGetReceiptNoFunc({});
  TCRMFunctions::SetRegisterObserverProc({});
  TCRMFunctions::SetUnRegisterObserverProc({});
  TCRMFunctions::SetGetOptionValueExProc({});
  TCRMFunctions::SetSetOptionValueExProc({});
  TCRMFunctions::SetGetReceiptNoSettingProc({});
  TCRMFunctions::SetSetReceiptNoSettingProc({});
  TCRMFunctions::SetDLLFormExecuteProc({});
  TCRMFunctions::SetDLLClassExecuteProc({});
  TCRMFunctions::SetDLLMDIFormExecuteProc({});
  TCRMFunctions::SetDLLTabSheetExecuteProc({});
  TCRMFunctions::SetExtraAppLinkExecuteProc({});
  TCRMFunctions::SetRegisterMenuItemProc({});
  TCRMFunctions::SetGetImeNameFunc({});
  TCRMFunctions::SetCheckFunctionNameProc({});
  TCRMFunctions::SetCloseFormProc({});
  TCRMFunctions::SetUpdateNavigateBtnProc({});
  TCRMFunctions::SetQueryExeucteProc({});
  TCRMFunctions::SetPageControl(nullptr);
  SetMessageDialogHook({});
  SetObjectFactory({});
  SetMdiChildHook({});
  SetModalHook({});
}

// A function-local static in an inline function is one vector for the whole program, whichever
// source file calls it.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}
