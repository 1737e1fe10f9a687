#pragma once

// What the window tests of the business forms stand on: the framework's server session (the real
// server over the demo database on loopback, the real Brellin that TGlobal loads) with a demo user
// logged in, the real function registry with the shell's option and connection slots, a function
// that records the record-editor links it receives, and the dialogs and modal forms answered by
// the test.

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/colortext.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/forms/list/wlistfm.h"

#include <QDialog>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The links the record editor would have received.
inline std::vector<std::string>& RecordedLinks()
{
    static std::vector<std::string> links;
    return links;
}

// Registered under the follow-up records' link: writes down every link it is opened with.
class TLinkRecorder : public QObject, public ICRMApplink {
    Q_OBJECT
public:
    Q_INVOKABLE TLinkRecorder() = default;
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override
    {
        return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
    }
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }
    void ApplinkInit(TObject*, const char* Params, bool&) override
    {
        RecordedLinks().push_back(std::string("app://CustRecord?") + Params);
    }
};

// The record rows of a shown grid, from 1, drawn in its highlight colour. The cell checked on each
// row is in the column right of the current one, so the current cell's own highlight never counts.
inline std::vector<int> HighlightedRows(TKVBCustomDBGrid& Grid)
{
    QImage image(Grid.viewport()->size(), QImage::Format_RGB32);
    Grid.viewport()->render(&image);
    std::vector<int> rows;
    const int col = Grid.Col() + 1 < Grid.ColCount() ? Grid.Col() + 1 : Grid.Col() - 1;
    for (int row = 1; row <= Grid.DataLink().RecordCount(); ++row) {
        const QRect cell = Grid.CellRect(col, row);
        if (QColor(image.pixel(cell.right() - 1, cell.bottom() - 1)) == ToQColor(Grid.HighLightColor))
            rows.push_back(row);
    }
    return rows;
}

// Clicks a record row of a shown grid in its first data column.
inline void ClickGridRow(TKVBCustomDBGrid& Grid, int Row, Qt::KeyboardModifiers Mods = {})
{
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Mods, Grid.CellRect(Grid.IndicatorOffset(), Row).center());
}

// The connection the test windows work on: the process's one unless a test puts another in front.
inline IConnection*& TestFormConnection()
{
    static IConnection* connection = nullptr;
    return connection;
}

// The follow-up list as a plug-in would derive it, on the process's connection and registry.
class TTestRecordListFm : public TWListFm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestRecordListFm(QWidget* Parent = nullptr)
        : TWListFm(Parent)
    { }
    IConnection* GetFormConnection() override
    {
        return TestFormConnection() ? TestFormConnection() : TGlobal::GetInstance()->GetConnection();
    }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitData() override
    {
        FunctionName = "业务.跟进记录列表";
        ReceiptType = "跟进记录";
        TWListFm::InitData();
    }
};

class FormsTest : public ServerTest {
protected:
    explicit FormsTest(const std::string& user = "sales")
    {
        SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            messages_.push_back(r.Caption.empty() ? r.Msg : r.Caption + ":" + r.Msg);
            if (r.Input && !inputs.empty()) {
                *r.Value = inputs.front();
                inputs.pop_front();
            }
            if (answers.empty())
                return mrOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        SetModalHook([this](QWidget* form) {
            if (onModal)
                onModal(form);
            else if (auto* dialog = qobject_cast<QDialog*>(form))
                dialog->reject();
        });
        SetTodayHook([] { return QDate(2026, 3, 5); });
        TCRMFunctions::SetHostContext(GlobalHostContext());
        TCRMFunctions::SetGetConnectionProc(GlobalConnectionProc());
        TCRMFunctions::SetGetOptionValueFunc(
            [](const std::string& Name) { return TSystemOptions::GetOptionValue(Name, ""); });
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        if (!registry->QueryFunction("测试.跟进记录")) {
            registry->RegisterDLLClass("测试.跟进记录", &TLinkRecorder::staticMetaObject, nullptr);
            registry->RegisterFunctionAttr("测试.跟进记录", "AppLink", "CustRecord");
        }
        RecordedLinks().clear();
        login(user, user);
    }

    ~FormsTest() override
    {
        TestFormConnection() = nullptr;
        SetModalHook({});
        SetTodayHook({});
        TCRMFunctions::SetGetConnectionProc({});
        TCRMFunctions::SetGetOptionValueFunc({});
    }

    // Runs T-SQL on the database directly.
    void exec(const std::string& sql) { server_.exec(sql); }
    // The follow-ups replaced by n of the test's own, topics "主题1" … .
    void followUps(int n, const std::string& seller = "sales")
    {
        exec("delete from Cust_Record");
        for (int i = 1; i <= n; ++i)
            exec("insert into Cust_Record (vType, iCustomerNo, vCustomerName, dDate, vSeller, vTopic) values ('客户', "
                 "1, "
                 "'北京华天科技有限公司', '2026-03-01 10:00:00', '"
                + seller + "', '主题" + std::to_string(i) + "')");
    }
    void setOption(const std::string& name, const std::string& value)
    {
        exec("update Sys_Options set vKeyValue = '" + value + "' where vKeyName = '" + name + "'");
        TSystemOptions::GetInstance();
        TSystemOptions::Refresh();
    }

    // Boxes shown go to messages_ ("title:text" when titled); answers given in turn (OK when none
    // is left), texts typed into input boxes in turn.
    std::deque<int> answers;
    std::deque<std::string> inputs;
    // What a modal form meets; without one dialogs are cancelled.
    std::function<void(QWidget*)> onModal;
};
