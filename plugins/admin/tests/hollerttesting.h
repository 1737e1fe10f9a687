#pragma once

// The administration plug-in loaded as the client loads it, logged in as admin on the demo
// database: its functions in the real registry, its windows opened by their links.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/forms/listedit/wlisteditfm.h"
#include "tests/support/testpaths.h"

#include <string>

class AdminPlugInTest : public PlugInTest {
protected:
    AdminPlugInTest()
        : PlugInTest(TARVIX_HOLLERT, "admin")
    {
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    ~AdminPlugInTest() override
    {
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        if (registered)
            client->UnregisterFromHost(registry);
        // The three functions unregistering keeps go too, so the next test registers afresh.
        for (const char* kept : {"系统管理.系统用户", "系统管理.菜单管理", "系统管理.功能参数设置"})
            registry->UnRegisterFunction(kept);
    }

    // The MDI window the link opens, as that class; none when it opens another.
    template <class W> W* open(const std::string& link)
    {
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://" + link);
        auto* window = qobject_cast<W*>(shown.data());
        EXPECT_NE(window, nullptr) << link;
        return window;
    }
    template <class C> static C* control(QWidget& w, const char* name)
    {
        auto* found = w.findChild<C*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The row of the list editor's page with that value, put into its panel.
    static bool select(TWListEditFm& w, const char* field, const std::string& value)
    {
        return w.ListDataset->locate(field, tarvix::dataset::Variant(value));
    }

    QObject plugIn;
    bool registered = true;
};
