// The plug-in base: the defaults of the client operations, the two interfaces on one object, the
// kept services and the connection they answer, and the real exports of a plug-in library.

#include "plugins/base/pluginexports.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "tests/support/testapplication.h"
#include "zaru/core/tests/recordingconnection.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// Differs from the base in two points, one refused service and a name of its own, so the tests can
// tell an override from a default.
class TPlainClient : public TPlugInClient {
 public:
  bool SupportsServiceB() override { return false; }
  void GetClientName(char* Buf, std::int32_t& Len) override { CopyToTextBuffer("普通插件", Buf, Len); }
};

// Runs one text operation through a member pointer, which still dispatches virtually, so an
// overriding client answers with its own text. The length goes in as the room of 64 bytes and
// comes out as the full length of the text.
std::string TextOf(void (IClientInterface::*operation)(char*, std::int32_t&), IClientInterface& client,
                   std::int32_t* length = nullptr) {
  // The starting text would show up in the result if an operation wrote nothing.
  char buffer[64] = "unchanged";
  std::int32_t len = sizeof buffer;
  (client.*operation)(buffer, len);
  if (length) *length = len;
  return buffer;
}

// Takes over the message dialogs for its scope, records their texts and answers mrOk so that no
// test waits for a click. The destructor puts the previous hook back, which lets catchers nest.
// The hook captures this, so a catcher must stay where it was built.
struct DialogCatcher {
  DialogCatcher() {
    previous = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      shown.push_back(r.Msg);
      return mrOk;
    });
  }
  ~DialogCatcher() { SetMessageDialogHook(previous); }
  std::vector<std::string> shown;
  TMessageDialogHook previous;
};

}  // namespace

TEST(InterfacedClient, DefaultsOfEveryOperation) {
  InterfacePtr<IClientInterface> client(new TPlugInClient);
  DialogCatcher dialogs;

  // Starts out holding the client itself, so the empty pointer afterwards proves that the
  // operation cleared it.
  InterfacePtr<IInterface> object = Supports<IInterface>(client.get());
  client->GetClientObject(object);
  EXPECT_FALSE(object);
  // The support flags and the calls they guard go through one loop because they share a signature.
  // With every flag true by default, the guarded calls must succeed without showing a message.
  for (bool (IClientInterface::*flag)() :
       {&IClientInterface::SupportsServiceA, &IClientInterface::SupportsServiceB, &IClientInterface::SupportsServiceC,
        &IClientInterface::SupportsServiceD, &IClientInterface::SupportsServiceE, &IClientInterface::SupportsServiceF,
        &IClientInterface::SupportsServiceG, &IClientInterface::CallServiceA1, &IClientInterface::CallServiceA2,
        &IClientInterface::CallServiceB, &IClientInterface::CallServiceC, &IClientInterface::CallServiceD,
        &IClientInterface::CallServiceE, &IClientInterface::CallServiceF, &IClientInterface::CallServiceG1,
        &IClientInterface::CallServiceG2, &IClientInterface::CallServiceG3, &IClientInterface::CheckReady})
    EXPECT_TRUE(((*client).*flag)());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(client->CheckRequest(1, 2, 3));

  const struct {
    void (IClientInterface::*operation)(char*, std::int32_t&);
    const char* text;
  } texts[] = {
      {&IClientInterface::GetClientAppLink, "about:blank"},
      {&IClientInterface::GetClientAppLink2, "about:blank"},
      {&IClientInterface::GetClientAppLink3, "about:blank"},
      {&IClientInterface::GetClientName, "MiniClient ,Only used for Test"},
  };
  for (const auto& t : texts) {
    std::int32_t len = 0;
    EXPECT_EQ(TextOf(t.operation, *client, &len), t.text);
    EXPECT_EQ(len, static_cast<std::int32_t>(std::string(t.text).size()));
  }
  std::int32_t versionLength = 0;
  // Only the length is compared here; 26 is the number the static_assert beside the default
  // version holds it to.
  TextOf(&IClientInterface::GetClientVersion, *client, &versionLength);
  EXPECT_EQ(versionLength, 26);

  client->RegisterToHost(TCRMFunctions::GetInstance(), nullptr);
  client->UnregisterFromHost(TCRMFunctions::GetInstance());
  EXPECT_EQ(GetPlugInServices(), nullptr);  // the base keeps nothing; each plug-in keeps its own
  // The default body must leave the caller's string alone, which an empty starting value could not
  // show.
  std::string value = "unchanged";
  client->QueryClientValue(7, value);
  EXPECT_EQ(value, "unchanged");
  EXPECT_TRUE(client->CheckValue(7));
  EXPECT_EQ(client->GetClientState(), 0);
  client->QueryClientObject(7, object);
  EXPECT_FALSE(object);
  // Nothing is read back; the call only has to complete.
  client->SetConnectionInfo("a", "b", "c", "d", "e");
}

TEST(InterfacedClient, TextResultsKeepToTheCallersRoom) {
  InterfacePtr<IClientInterface> client(new TPlugInClient);
  // Room for 8 bytes holds seven characters and the terminator, so the 30-byte default name is cut
  // to "MiniCli".
  char buffer[8];
  std::int32_t len = sizeof buffer;
  client->GetClientName(buffer, len);
  EXPECT_EQ(std::string(buffer), "MiniCli");
  EXPECT_EQ(len, 30);  // the full length, so the caller can ask again with room
}

TEST(InterfacedClient, UnsupportedServiceIsRefusedWithAMessage) {
  InterfacePtr<IClientInterface> client(new TPlainClient);
  DialogCatcher dialogs;
  // Service A keeps its default and stays silent, while B is refused; comparing the whole list
  // proves that exactly one message appeared.
  EXPECT_TRUE(client->CallServiceA1());
  EXPECT_FALSE(client->CallServiceB());
  EXPECT_EQ(dialogs.shown, std::vector<std::string>{"该服务不支持此接口"});
}

TEST(InterfacedClient, BothInterfacesReachTheSameOperations) {
  InterfacePtr<IClientInterface> client(new TPlainClient);
  InterfacePtr<IZelvoClientInterface> zelvo = Supports<IZelvoClientInterface>(client.get());
  ASSERT_TRUE(zelvo);
  char buffer[32];
  std::int32_t len = sizeof buffer;
  // The name is overridden once in TPlainClient, yet must also be reached through the second
  // interface.
  zelvo->GetClientName(buffer, len);
  EXPECT_EQ(std::string(buffer), "普通插件");
  // Going from one interface to the other and back must end at the starting pointer.
  EXPECT_EQ(Supports<IClientInterface>(zelvo.get()).get(), client.get());
  // The COM identity rule: asked for the root interface, both sides must give the same pointer,
  // although they are different base subobjects of one client.
  EXPECT_EQ(Supports<IInterface>(zelvo.get()).get(), Supports<IInterface>(client.get()).get());
}

TEST(InterfacedClient, ConnectionComesFromTheKeptServices) {
  RecordingConnection connection;
  // The lambda refers to a local connection, so it has to be removed before the test returns.
  TCRMFunctions::SetGetConnectionProc([&](const char*) { return InterfacePtr<IConnection>(&connection); });
  InterfacePtr<TPlainClient> client(new TPlainClient);
  EXPECT_FALSE(client->GetClientConnection());  // nothing kept before the registration
  SetPlugInServices(TCRMFunctions::GetInstance());
  // SetConnectionInfo was not called, so the name passed is empty; the procedure ignores it and
  // answers the same connection for any name.
  EXPECT_EQ(client->GetClientConnection().get(), &connection);
  // The kept services are shared by the whole test program, and DefaultsOfEveryOperation expects
  // them to be null whichever test runs first.
  SetPlugInServices(nullptr);
  TCRMFunctions::SetGetConnectionProc({});
}

namespace {

class TPlainForm : public QWidget {
  Q_OBJECT
 public:
  // Qt can construct an object from its meta-object only through a constructor marked Q_INVOKABLE.
  Q_INVOKABLE explicit TPlainForm(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace

TEST(InterfacedClient, ClientFormsAreApplicationForms) {
  // Qt requires an application object before the first widget is constructed.
  tarvix::test::testApplication();
  InterfacePtr<IClientInterface> client(new TPlugInClient);
  InterfacePtr<IWGCFormInterface> form;
  client->CreateClientForm(&TPlainForm::staticMetaObject, form);
  EXPECT_FALSE(form);  // the form offers no form interface
  // The caller got no interface to the form, so it is looked up by class name among the
  // application forms and deleted by the test itself.
  TForm* made = FindApplicationForm("TPlainForm");
  ASSERT_NE(made, nullptr);
  delete made;
}

// The exports of a real plug-in library, loaded as the shell loads one.
TEST(PlugInExports, OneClientKeptAliveThroughBothExports) {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the plug-in's symbols from resolving references in libraries loaded later.
  void* library = ::dlopen(std::string(TARVIX_TEST_PLUGIN).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto createZelvo = reinterpret_cast<TCreateZelvoClientFunc>(::dlsym(library, "CreateZelvoClient"));
  auto create = reinterpret_cast<TCreateClientFunc>(::dlsym(library, "CreateClient"));
  ASSERT_TRUE(createZelvo && create);
  // dlsym takes the linker's name, hence the mangled form of GetPlugInServices().
  EXPECT_EQ(::dlsym(library, "_Z17GetPlugInServicesv"), nullptr);  // nothing else is visible

  IZelvoClientInterface* first = nullptr;
  IZelvoClientInterface* second = nullptr;
  IClientInterface* full = nullptr;
  createZelvo(&first, nullptr, TCRMFunctions::GetInstance());
  // The exports ignore the host and services arguments, so nulls must give the same client.
  createZelvo(&second, nullptr, nullptr);
  create(&full, nullptr, nullptr);
  EXPECT_EQ(first, second);
  // The two interface pointers may differ in address, so the full one is converted before the
  // comparison.
  EXPECT_EQ(Supports<IZelvoClientInterface>(full).get(), first);
  // The host drops every reference it was given; the plug-in's own keeps the client.
  first->_Release();
  second->_Release();
  full->_Release();
  char buffer[32];
  std::int32_t len = sizeof buffer;
  // The holder's reference and the three handed out make four; three releases leave one, so this
  // pointer still reaches a living client.
  first->GetClientName(buffer, len);
  EXPECT_EQ(std::string(buffer), "测试插件");
}

#include "tst_interfacedclient.moc"
