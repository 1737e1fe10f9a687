#pragma once

// What the dictionary windows' tests stand on: the client's application object with the event
// filters it installs, the forms fixture (the real server over the demo database, the real
// Brellin, a demo user logged in, dialogs and modal forms answered by the test), the plug-in's
// services answered by the real function registry, every right granted, and a table of colours
// of the test's own with a unique name, a check box, a date and an owner.

#include "client/tests/clientapp.h"
#include "plugins/base/interfacedclient.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QApplication>
#include <QEvent>

#include <string>

class DictionaryTest : private TClientAppFirst, public FormsTest {
protected:
    explicit DictionaryTest(const std::string& user = "admin")
        : FormsTest(user)
    {
        SetPlugInServices(TCRMFunctions::GetInstance());
        TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
        exec("create table Test_Color (iNo integer primary key autoincrement, vColor varchar(20) not null unique, "
             "bWarm bit, dSince datetime, vOwner varchar(50))");
        exec("insert into Test_Color (vColor, bWarm, dSince, vOwner) values ('红', 1, '2026-01-02', 'manager'), "
             "('蓝', 0, '2025-06-30', 'manager'), ('绿', 0, null, 'sales')");
        exec("insert into Dic_DictEditor (vDictTableName, vDictTableCaption, bShare) values "
             "('Test_Color', '测试\\颜色', 1)");
        exec("insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType, "
             "bCanBeNull) values ('Test_Color', 'vColor', '颜色', 1, '描述', 0), "
             "('Test_Color', 'dSince', '启用日期', 1, '日期', 1)");
    }

    ~DictionaryTest() override
    {
        ClearRegistrySlots();
        SetPlugInServices(nullptr);
    }

    // What the event loop does between two user actions: queued calls run, deferred deletes go.
    static void ProcessEvents()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::string colors() { return column("select vColor from Test_Color order by iNo"); }

    // One column of a query's rows joined by ",".
    std::string column(const std::string& sql)
    {
        std::string joined;
        for (const auto& row : rows(sql).rows) {
            if (!joined.empty())
                joined += ',';
            joined += row.at(0).isNull() ? std::string("null") : row.at(0).asText();
        }
        return joined;
    }
};
