#include "plugins/dictionary/dictmanclient.h"

#include "plugins/base/pluginexports.h"
#include "plugins/dictionary/dictionaryeditorfm.h"
#include "plugins/dictionary/formdictinput.h"
#include "plugins/dictionary/minieditorfm.h"
#include "zaru/core/interfaces/servicesinterface.h"

namespace {

// The functions of the plug-in, in registration order. Unregistering takes back the first alone:
// the other two stay for the links of other windows.
constexpr auto kStays = TPlugInFunction::Stays;
const TPlugInFunction kFunctions[] = {
    {"字典管理.字典编辑", TPlugInFunction::MDI, &TDictionaryEditorFm::staticMetaObject, "DictionaryEditor"},
    {"字典管理.编辑字典", TPlugInFunction::MDI, &TMiniEditorFm::staticMetaObject, "MiniDictEditor", kStays},
    {"字典管理.字典编辑器", TPlugInFunction::Modal, &TFormDictInput::staticMetaObject, "MiniDictEditorInput", kStays},
};

} // namespace

TDictManClient::TDictManClient()
    : TDescribedPlugInClient(
        {"app://DictionaryEditor", "字典编辑模块[Tarvix插件] ", "Ver 5.0 最后更新于2012-04-22", kFunctions})
{
    ClearConnectionName();
}

IConnection* DictConnection()
{
    return PlugInClient<TDictManClient>().GetClientConnection().get();
}

IServicesInterface* DictServices()
{
    return GetPlugInServices();
}
