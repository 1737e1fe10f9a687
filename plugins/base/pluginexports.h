#pragma once

// The one client of a plug-in and the library's two exports. A plug-in names its client class
// once, in the file that registers its functions:
//
//   TARVIX_PLUGIN_EXPORTS(TGuideClient)
//
// The client is made by the first call of either export (or of PlugInClient), and the holder
// keeps a reference of its own, so the client lives until the library is unloaded whatever
// references the host drops.

#include "plugins/base/interfacedclient.h"

#include <type_traits>

template <class Client>
Client& PlugInClient() {
  static_assert(std::is_base_of_v<TPlugInClient, Client>);
  static const InterfacePtr<Client> holder(new Client);
  return *holder;
}

// The client through the interface asked for, with one reference for the caller.
template <class Client, class Interface>
void HandOutPlugInClient(Interface** Result) {
  Interface* client = &PlugInClient<Client>();
  client->_AddRef();
  *Result = client;
}

#define TARVIX_PLUGIN_EXPORTS(ClientClass)                                                                   \
  extern "C" __attribute__((visibility("default"))) void CreateClient(IClientInterface** Client, TObject*,  \
                                                                      IServicesInterface*) {                \
    HandOutPlugInClient<ClientClass, IClientInterface>(Client);                                             \
  }                                                                                                          \
  extern "C" __attribute__((visibility("default"))) void CreateZelvoClient(IZelvoClientInterface** Client,  \
                                                                           TObject*, IServicesInterface*) { \
    HandOutPlugInClient<ClientClass, IZelvoClientInterface>(Client);                                        \
  }                                                                                                          \
  static_assert(std::is_same_v<decltype(&CreateClient), TCreateClientFunc>);                                \
  static_assert(std::is_same_v<decltype(&CreateZelvoClient), TCreateZelvoClientFunc>)
