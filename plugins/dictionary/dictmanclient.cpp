#include "plugins/dictionary/dictmanclient.h"

#include "plugins/base/pluginexports.h"
#include "plugins/base/pluginfunctions.h"
#include "plugins/dictionary/dictionaryeditorfm.h"
#include "plugins/dictionary/formdictinput.h"
#include "plugins/dictionary/minieditorfm.h"
#include "zaru/core/interfaces/servicesinterface.h"

namespace {

// The functions of the plug-in, in registration order. Unregistering takes back the first alone:
// the other two stay for the links of other windows.
const TPlugInFunction kFunctions[] = {
    {"字典管理.字典编辑", TPlugInFunction::MDI, &TDictionaryEditorFm::staticMetaObject, "DictionaryEditor"},
    {"字典管理.编辑字典", TPlugInFunction::MDI, &TMiniEditorFm::staticMetaObject, "MiniDictEditor"},
    {"字典管理.字典编辑器", TPlugInFunction::Modal, &TFormDictInput::staticMetaObject, "MiniDictEditorInput"},
};

} // namespace

TDictManClient::TDictManClient()
{
    ClearConnectionName();
}

void TDictManClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("app://DictionaryEditor", Buf, Len);
}

void TDictManClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("字典编辑模块[Tarvix插件] ", Buf, Len);
}

void TDictManClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Ver 5.0 最后更新于2012-04-22", Buf, Len);
}

void TDictManClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    RegisterPlugInFunctions(Services, PlugIn, kFunctions);
    SetPlugInServices(Services);
}

void TDictManClient::UnregisterFromHost(IServicesInterface* Services)
{
    TPlugInClient::UnregisterFromHost(Services);
    UnregisterPlugInFunctions(Services, std::span(kFunctions).first(1));
}

IConnection* DictConnection()
{
    return PlugInClient<TDictManClient>().GetClientConnection().get();
}

IServicesInterface* DictServices()
{
    return GetPlugInServices();
}
