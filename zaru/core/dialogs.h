#pragma once

// The client's message and input dialogs. Every dialog goes through one hook, so a test (or a
// host with no screen) can answer them without showing anything.

#include "platform/text/format.h"
#include "zaru/core/zaru_global.h"

#include <functional>
#include <initializer_list>
#include <string>

class QDialog;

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
  std::string Msg;  // the message, or the prompt of an input request
  TMsgDlgType DlgType = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  int X = -1;  // negative: centred on the screen in that direction
  int Y = -1;
  int HelpCtx = 0;
  std::string HelpFileName;
  // The window title of an input request (InputQuery) or a titled box (MessageBoxDlg); empty:
  // the type's caption.
  std::string Caption;
  // An input request: the text, pre-filled; a hook answering mrOk may change *Value and the
  // caller takes it.
  bool Input = false;
  std::string* Value = nullptr;
};

using TMessageDialogHook = std::function<int(const TMessageDialogRequest&)>;

// Installs a hook that answers every dialog instead of showing it; an empty hook restores the
// windows. Returns the previous hook.
ZARU_EXPORT TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook);

// The dialog form of the client's look (caller owns it): the title and icon of the type, the
// message wrapped at half the screen width, the buttons in their fixed order named after their
// kind ("Yes", "No", "OK", …). Ctrl+C copies the whole dialog as text.
ZARU_EXPORT QDialog* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
ZARU_EXPORT int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
ZARU_EXPORT int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                              int X, int Y);
// Shows the dialog at X, Y (each negative: centred) and answers its modal result; its Help button
// opens HelpFileName with the desktop.
ZARU_EXPORT int MessageDlgPosHelp(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                                  int X, int Y, const std::string& HelpFileName);
// A message box with a title of the caller's ("错误提示", "提示", …) in place of the type's caption.
ZARU_EXPORT int MessageBoxDlg(const std::string& Msg, const std::string& Caption, TMsgDlgType DlgType,
                              TMsgDlgButtons Buttons);
// The platform's text "灾难性故障" is replaced by one that tells the user what to check.
ZARU_EXPORT void ShowMessage(const std::string& Msg);
// Msg formatted with the platform's Format first.
ZARU_EXPORT void ShowMessageFmt(const std::string& Msg, std::initializer_list<tarvix::text::FormatArg> Args);
ZARU_EXPORT void ShowMessagePos(const std::string& Msg, int X, int Y);

// A prompt, an edit of at most 255 characters pre-filled with Value, OK and Cancel; on OK Value
// takes the edit's text and the answer is true.
ZARU_EXPORT bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
// Default, or the text entered when the dialog is confirmed.
ZARU_EXPORT std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default);
// The input dialog itself (caller owns it); its edit is named "Edit".
ZARU_EXPORT QDialog* CreateInputQueryDialog(const std::string& Caption, const std::string& Prompt,
                                            const std::string& Value);

// The caption of a dialog type: "错误提示" for errors and warnings, "提示" for information and
// questions, "" for custom (the application title is used).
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
