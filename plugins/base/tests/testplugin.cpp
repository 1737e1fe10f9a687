// A plug-in for tests only: one MDI function "测试.测试窗口" reached by app://Guide. It notes
// in a system variable whether the host answered a connection while it registered, and its form
// shows whether its client reaches one when it opens.

#include "plugins/base/pluginexports.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class TTestPlugInClient final : public TPlugInClient {
 public:
  void GetClientAppLink(char* Buf, std::int32_t& Len) override { CopyToTextBuffer("app://Guide", Buf, Len); }
  void GetClientName(char* Buf, std::int32_t& Len) override { CopyToTextBuffer("测试插件", Buf, Len); }
  void GetClientVersion(char* Buf, std::int32_t& Len) override { CopyToTextBuffer("1.0", Buf, Len); }
  void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
};

TARVIX_PLUGIN_EXPORTS(TTestPlugInClient);

class TTestPlugInForm : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TTestPlugInForm(QWidget* parent = nullptr) : QWidget(parent) {
    setWindowTitle("测试窗口");
    auto* label = new QLabel(PlugInClient<TTestPlugInClient>().GetClientConnection() ? "已连接" : "无连接", this);
    label->setObjectName("ConnectionLabel");
    (new QVBoxLayout(this))->addWidget(label);
  }
};

void TTestPlugInClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn) {
  InterfacePtr<IConnection> connection;
  Services->GetConnection("", connection);
  Services->SetSystemVariable("TestPlugIn.ConnectionWhileRegistering", connection ? "connection" : "none");
  Services->RegisterDLLMDIForm("测试.测试窗口", &TTestPlugInForm::staticMetaObject, PlugIn);
  Services->RegisterFunctionAttr("测试.测试窗口", "AppLink", "Guide");
  Services->RegisterFunctionAttr("测试.测试窗口", "Order", "90.10");
  SetPlugInServices(Services);
}

#include "testplugin.moc"
