/*
 * Declares a table of callbacks and the accessor that returns it by reference. The installing side
 * assigns a member and the calling side reads the same member, so neither needs to know the other.
 * The accessor creates the table on its first call, which is why the order in which the two sides
 * start does not matter.
 */
#pragma once

// The callbacks the client shell installs for the function registry and the kinds it holds:
// class-level state that exists before the registry does, so a setter may run first.

#include "zaru/core/interfaces/registryinterface.h"

#include <QPointer>
#include <QTabWidget>

struct TRegistryCallbacks {
  TNavigateProc NavigateProc;
  TCheckRights CheckRightsFunc;
  TGetConnectionFunc GetConnectionProc;
  THelpDemoProc HelpDemoProc;
  TGetGlobalRecordsetFunc GetGlobalRecordsetFunc;
  TUpdateGlobalDatasetProc UpdateGlobalDatasetProc;
  // Has the same type as UpdateGlobalDatasetProc, so the compiler does not notice when the two are
  // swapped.
  TUpdateGlobalDatasetProc UpdateGlobalDatasetByFilterProc;
  TLocateGlobalDatasetProc LocateGlobalDatasetProc;
  TGetOpenVisitedHistoryProc OpenVisitedHistoryProc;
  TGlobalRSUpdateTreeViewProc GlobalRSUpdateTreeViewProc;
  TGetOptionValueFunc GetOptionValueFunc;
  TSetOptionValueProc SetOptionValueProc;
  TGetReceiptNoFunc GetReceiptNoFunc;
  TRegisterObserverProc RegisterObserverProc;
  TUnRegisterObserverProc UnRegisterObserverProc;
  TGetOptionValueExProc GetOptionValueExProc;
  TSetOptionValueExProc SetOptionValueExProc;
  TGetReceiptNoSettingProc GetReceiptNoSettingProc;
  TSetReceiptNoSettingProc SetReceiptNoSettingProc;
  TDLLModalFormExecuteProc DLLFormExecuteProc;
  TDLLClassExecuteProc DLLClassExecuteProc;
  TDLLMDIFormExecuteProc DLLMDIFormExecuteProc;
  TDLLTabSheetExecuteProc DLLTabSheetExecuteProc;
  TExtraApplinkExecuteProc ExtraAppLinkExecuteProc;
  TRegisterMenuItemProc RegisterMenuItemProc;
  TGetStringInfo GetImeNameFunc;
  TCheckFunctionNameProc CheckFunctionNameProc;
  TCloseFormProc CloseFormProc;
  TUpdateNavigateBtnProc UpdateNavigateBtnProc;
  TQueryExeucteProc QueryExeucteProc;
  // Turns null by itself when the tab widget is destroyed, so test it before each use.
  QPointer<QTabWidget> HostPageControl;
};

TRegistryCallbacks& RegistryCallbacks();
