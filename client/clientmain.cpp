/*
 * Runs the client from its arguments to its exit code. The start arguments are judged first, then
 * the run lock is taken and the root set, and the web engine and toolkit language are prepared
 * before the application object exists. Login has to succeed before the main window is built, and
 * the event loop then runs until the server connection is closed.
 */
#include "client/clientmain.h"

#include "client/clientapplication.h"
#include "client/formloginsuperserver.h"
#include "client/mainform.h"
#include "client/startarguments.h"
#include "client/systemforms.h"
#include "client/tcpchannel.h"
#include "client/webbrowserform.h"
#include "platform/desktop/toolkitlanguage.h"
#include "platform/sysinfo/runlock.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/systemoptions.h"

#include <memory>

void ShowCommandLineMessage(const std::vector<std::string>& Arguments) {
  const std::string message = CommandLineMessage(Arguments);
  if (!message.empty()) MessageBoxDlg(message, "提示", TMsgDlgType::mtInformation, mbOK);
}

int ClientMain(int argc, char** argv) {
  // Skips the program name; with argc 0 both ends of the range are equal and the list is empty.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TStartArguments start = ReadStartArguments(arguments);
  if (!start.Accepted) return 0;
  tarvix::sysinfo::holdRunLock();
  // The root is known before anything registers: the registry reads its settings below it.
  sParDir = InstallationRoot();

  PrepareWebEngine();
  tarvix::desktop::PrepareToolkitLanguage();
  TClientApplication application(argc, argv);
  ShowCommandLineMessage(arguments);
  RegisterSystemForms(*TCRMFunctions::GetInstance());
  TSuperClient::GetInstance();

  // Declared after the application so that it is destroyed before it, as Qt requires of widgets,
  // and outside the block so that the login dialog is gone before the main window is built.
  std::unique_ptr<TfmMainForm> mainForm;
  {
    TFormLoginSuperServer login;
    login.InitConnection(start.PortOverride);
    ShowModal(&login);
    if (login.result() != QDialog::Accepted) return 0;
  }
  TSystemOptions* options = TSystemOptions::GetInstance();
  options->ProductName = "Tarvix";
  options->Version = "5.3";
  options->Date = "2014-02-01";
  mainForm = std::make_unique<TfmMainForm>();
  if (mainForm->Terminated()) return 1;
  mainForm->showMaximized();
  const int result = application.exec();
  // A failure while leaving the server is dropped, so the exit code stays the one the event loop
  // returned.
  try {
    TSuperClient::GetInstance()->QuitServer();
    TSuperClient::ReleaseInstance();
  } catch (...) {
  }
  return result;
}
