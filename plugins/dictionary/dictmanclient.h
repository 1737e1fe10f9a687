#pragma once

// The Dictionary plug-in's client: the dictionary editor, the dictionary list window and the
// record input dialog it registers with the host.

#include "plugins/base/describedclient.h"

// Registers "字典管理.字典编辑" (app://DictionaryEditor), "字典管理.编辑字典" (app://MiniDictEditor) and
// "字典管理.字典编辑器" (app://MiniDictEditorInput, modal); takes back the first alone.
class TDictManClient final : public TDescribedPlugInClient {
public:
    TDictManClient();
};

// The connection and services the plug-in's windows work with.
IConnection* DictConnection();
IServicesInterface* DictServices();
