#pragma once

// The client's message dialogs. Every dialog goes through one hook, so a test (or a host with
// no screen) can answer them without showing anything.

#include "zaru/core/zaru_global.h"

#include <functional>
#include <string>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

struct TMessageDialogRequest {
  std::string Msg;
  TMsgDlgType DlgType = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  int X = -1;  // both negative: centred on the screen
  int Y = -1;
};

using TMessageDialogHook = std::function<int(const TMessageDialogRequest&)>;

// Installs a hook that answers every dialog instead of showing it; an empty hook restores the
// windows. Returns the previous hook.
ZARU_EXPORT TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook);

ZARU_EXPORT int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
ZARU_EXPORT int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                              int X, int Y);
ZARU_EXPORT void ShowMessage(const std::string& Msg);
ZARU_EXPORT void ShowMessagePos(const std::string& Msg, int X, int Y);

// The caption of a dialog type ("" for custom: the application title is used).
ZARU_EXPORT std::string DialogTypeCaption(TMsgDlgType DlgType);
// The button Enter presses (OK, else Yes, else Retry) and the one Escape presses (Cancel, else No,
// else OK); 0 when there is none.
ZARU_EXPORT TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons);
ZARU_EXPORT TMsgDlgBtn CancelButtonOf(TMsgDlgButtons Buttons);

// Asks for a file name with the platform's dialog. Filter uses the "description|pattern|..." form;
// an empty filter allows all files. Goes through the file-dialog hook when one is installed.
using TFileDialogHook = std::function<bool(std::string& FileName, const std::string& Filter, bool SaveDialog)>;
ZARU_EXPORT TFileDialogHook SetFileDialogHook(TFileDialogHook hook);
ZARU_EXPORT bool PromptForFileName(std::string& FileName, const std::string& Filter, const std::string& DefaultExt,
                                   const std::string& Title, const std::string& InitialDir, bool SaveDialog);
// "a|b|c|d" → the Qt filter "a;;c" (a description without its pattern gets it appended).
ZARU_EXPORT std::string QtFilterOf(const std::string& Filter);
