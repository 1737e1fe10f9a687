#include "zaru/core/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>

#include <iostream>
#include <utility>
#include <vector>

namespace {

TMessageDialogHook& messageHook() {
  static TMessageDialogHook hook;
  return hook;
}

TFileDialogHook& fileHook() {
  static TFileDialogHook hook;
  return hook;
}

struct ButtonInfo {
  TMsgDlgBtn Button;
  const char* Caption;
  int Result;
};

// Button order of the dialog, with the platform's captions.
const ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes},         {mbNo, "&No", mrNo},
    {mbOK, "OK", mrOk},             {mbCancel, "Cancel", mrCancel},
    {mbAbort, "&Abort", mrAbort},   {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},
    {mbNoToAll, "N&o to All", mrNoToAll}, {mbYesToAll, "Yes to &All", mrYesToAll},
    {mbHelp, "&Help", mrNone},
};

int showWindow(const TMessageDialogRequest& r) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // No windows in this process: the message still must not be lost.
    std::cerr << r.Msg << std::endl;
    return mrNone;
  }
  QMessageBox box;
  box.setFont(QFont("微软雅黑", 12));
  // The client's own look: light grey face, pale buttons with a blue frame and amber hover.
  box.setStyleSheet(
      "QMessageBox { background-color: #E1E1E1; }"
      "QPushButton { background-color: #F4F4F0; border: 1px solid #6A8DF4; padding: 4px 12px; }"
      "QPushButton:hover { border-color: #FFC73C; }");
  std::string caption = DialogTypeCaption(r.DlgType);
  box.setWindowTitle(caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption));
  switch (r.DlgType) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: box.setIcon(QMessageBox::NoIcon); break;
  }
  box.setText(QString::fromStdString(r.Msg));
  std::vector<std::pair<QAbstractButton*, int>> results;
  for (const ButtonInfo& b : kButtons) {
    if (!(r.Buttons & b.Button)) continue;
    QPushButton* button = box.addButton(QString::fromUtf8(b.Caption), QMessageBox::ActionRole);
    results.emplace_back(button, b.Result);
    if (b.Button == DefaultButtonOf(r.Buttons)) box.setDefaultButton(button);
    if (b.Button == CancelButtonOf(r.Buttons)) box.setEscapeButton(button);
  }
  if (r.X >= 0 || r.Y >= 0) box.move(r.X, r.Y);
  box.exec();
  for (auto& [button, result] : results)
    if (box.clickedButton() == button) return result;
  return mrCancel;
}

}  // namespace

TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook) { return std::exchange(messageHook(), std::move(hook)); }

TFileDialogHook SetFileDialogHook(TFileDialogHook hook) { return std::exchange(fileHook(), std::move(hook)); }

std::string DialogTypeCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: return "";
  }
  return "";
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons) {
  for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
    if (Buttons & b) return b;
  return TMsgDlgBtn{};
}

TMsgDlgBtn CancelButtonOf(TMsgDlgButtons Buttons) {
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
    if (Buttons & b) return b;
  return TMsgDlgBtn{};
}

int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int /*HelpCtx*/, int X,
                  int Y) {
  TMessageDialogRequest r{Msg, DlgType, Buttons, X, Y};
  if (messageHook()) return messageHook()(r);
  return showWindow(r);
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessagePos(const std::string& Msg, int X, int Y) {
  MessageDlgPos(Msg, TMsgDlgType::mtCustom, mbOK, 0, X, Y);
}

void ShowMessage(const std::string& Msg) {
  // The platform's own text for this failure tells the user nothing.
  ShowMessagePos(Msg == "灾难性故障" ? "系统执行了非正常的操作，请检查硬件环境是否正常！" : Msg, -1, -1);
}

std::string QtFilterOf(const std::string& Filter) {
  if (Filter.empty()) return "All files (*)";
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = Filter.find('|', start);
    parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string desc = parts[i];
    std::string pattern = i + 1 < parts.size() ? parts[i + 1] : "";
    for (char& c : pattern)
      if (c == ';') c = ' ';
    if (!pattern.empty() && desc.find("(" + pattern + ")") == std::string::npos) desc += " (" + pattern + ")";
    if (!out.empty()) out += ";;";
    out += desc;
  }
  return out;
}

bool PromptForFileName(std::string& FileName, const std::string& Filter, const std::string& DefaultExt,
                       const std::string& Title, const std::string& InitialDir, bool SaveDialog) {
  if (fileHook()) return fileHook()(FileName, Filter, SaveDialog);
  QFileDialog dialog(nullptr, QString::fromStdString(Title), QString::fromStdString(InitialDir),
                     QString::fromStdString(QtFilterOf(Filter)));
  dialog.setAcceptMode(SaveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(SaveDialog ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first().toStdString();
  return true;
}
