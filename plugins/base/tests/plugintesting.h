#pragma once

// What the tests of a real plug-in share: its library loaded as the client loads it, its client
// created through the export, the client's texts, and the forms fixture with every right granted
// and the MDI forms it shows kept for the test.

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QPointer>

#include <dlfcn.h>

#include <string>

// A text operation of the client, as the shell reads one.
inline std::string ClientText(void (IClientInterface::*Operation)(char*, std::int32_t&), IClientInterface& Client)
{
    char buffer[128] = "";
    std::int32_t len = sizeof buffer;
    (Client.*Operation)(buffer, len);
    return buffer;
}

// A plug-in's client as the shell makes it: its library loaded, the client created through the
// export.
inline InterfacePtr<IClientInterface> LoadPlugInClient(const std::string& Library)
{
    void* library = ::dlopen(Library.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << ::dlerror();
    auto create = library ? reinterpret_cast<TCreateClientFunc>(::dlsym(library, "CreateClient")) : nullptr;
    EXPECT_NE(create, nullptr);
    IClientInterface* made = nullptr;
    if (create)
        create(&made, nullptr, TCRMFunctions::GetInstance());
    return InterfacePtr<IClientInterface>::Adopt(made);
}

class PlugInTest : public FormsTest {
protected:
    PlugInTest(const std::string& Library, const std::string& User)
        : FormsTest(User)
        , client(LoadPlugInClient(Library))
    {
        SetMdiChildHook([this](TForm* form) { shown = form; });
        TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
    }
    ~PlugInTest() override
    {
        TCRMFunctions::SetCheckRightsFunc({});
        SetMdiChildHook({});
        delete shown.data();
    }

    InterfacePtr<IClientInterface> client;
    // The last MDI form the registry showed.
    QPointer<QWidget> shown;
};
