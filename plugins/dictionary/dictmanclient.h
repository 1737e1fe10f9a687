#pragma once

// The Dictionary plug-in's client: the dictionary editor, the dictionary list window and the
// record input dialog it registers with the host.

#include "plugins/base/interfacedclient.h"

class TDictManClient final : public TPlugInClient {
public:
    TDictManClient();

    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    // "字典管理.字典编辑" (app://DictionaryEditor), "字典管理.编辑字典" (app://MiniDictEditor) and
    // "字典管理.字典编辑器" (app://MiniDictEditorInput, modal); then keeps the services.
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    // Takes back "字典管理.字典编辑" alone: the other two stay for the links of other windows.
    void UnregisterFromHost(IServicesInterface* Services) override;
};

// The connection and services the plug-in's windows work with.
IConnection* DictConnection();
IServicesInterface* DictServices();
