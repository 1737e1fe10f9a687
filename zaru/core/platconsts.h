#pragma once

// The resource texts of the message dialogs.

namespace PLAT_Consts {

// The titles of the client's message boxes: errors and warnings, information and questions.
inline constexpr const char* SErrorTitle = "错误提示";
inline constexpr const char* SHintTitle = "提示";
inline constexpr const char* SMsgDlgYes = "&Yes";
inline constexpr const char* SMsgDlgNo = "&No";
inline constexpr const char* SMsgDlgOK = "OK";
inline constexpr const char* SMsgDlgCancel = "Cancel";
inline constexpr const char* SMsgDlgAbort = "&Abort";
inline constexpr const char* SMsgDlgRetry = "&Retry";
inline constexpr const char* SMsgDlgIgnore = "&Ignore";
inline constexpr const char* SMsgDlgAll = "&All";
inline constexpr const char* SMsgDlgNoToAll = "N&o to All";
inline constexpr const char* SMsgDlgYesToAll = "Yes to &All";
inline constexpr const char* SMsgDlgHelp = "&Help";

// The Chinese button texts of the platform's other dialogs.
inline constexpr const char* SOKButton = "确定";
inline constexpr const char* SCancelButton = "取消";
inline constexpr const char* SYesButton = "是";
inline constexpr const char* SNoButton = "否";

// The platform's text for a failure it cannot explain, and what the user is shown instead.
inline constexpr const char* SCatastrophicFailure = "灾难性故障";
inline constexpr const char* SCatastrophicFailureShown = "系统执行了非正常的操作，请检查硬件环境是否正常！";

}  // namespace PLAT_Consts
