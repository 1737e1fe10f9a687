/*
 * Supplies editors that take their connection, function name and receipt type from the test, and a
 * fixture that prepares the data they work on. CustEditorTest first creates both tables and their
 * configuration rows and installs its handlers; a test then makes an editor with party() or
 * lead(), opens it with Open and drives it through its edits and Save. The handlers share rights_
 * and links_ with the test, which sets the first and reads the second.
 */
#pragma once

// Test editors of the family on the test server, and the customer-style ones over two tables of
// their own, a party and a lead, each converting into the other; the rights the host grants are
// the test's to set.

#include "zaru/forms/editor/tests/editortesting.h"
#include "zaru/forms/editors/weditorcustfm.h"

#include <set>

#include <QToolButton>

// A test editor of the family on the test's connection and the registry: its function and receipt
// type, opened as the registry opens it.
template <class Base> class TFamilyTestEditor : public Base {
public:
    // The connection is kept as a plain pointer and not owned, so it must outlive the editor.
    TFamilyTestEditor(std::string Function, std::string Receipt, IConnection* Connection)
        : FFunction(std::move(Function))
        , FReceipt(std::move(Receipt))
        , FConnection(Connection)
    { }

    IConnection* GetFormConnection() override { return FConnection; }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitTBField() override
    {
        // Both names are set before the base runs, so its initialization already sees the test's
        // values.
        this->FunctionName = FFunction;
        this->ReceiptType = FReceipt;
        Base::InitTBField();
    }
    bool Open(const std::string& Params)
    {
        // Starts as true, so Open reports failure only when ApplinkInit clears it.
        bool handled = true;
        this->ApplinkInit(nullptr, Params.c_str(), handled);
        return handled;
    }
    // True when the save went through.
    bool Save()
    {
        // Goes through the button as a user would; the edit state is read after the click to learn
        // the outcome.
        this->BtnSave->click();
        return this->EditState == TWEditorFm::esBrowse;
    }
    // A bound edit on Parent.
    TFieldEdit* Edit(QWidget* Parent, const char* Name, const char* Column, int Top)
    {
        // Parent owns the edit, as is usual in Qt, so nothing deletes it here.
        auto* edit = new TFieldEdit(Parent);
        edit->setObjectName(Name);
        edit->setGeometry(80, Top, 200, 24);
        // The column name travels in the text hint; the object name plays no part in choosing the
        // column.
        SetTextHint(edit, Column);
        return edit;
    }

private:
    std::string FFunction, FReceipt;
    IConnection* FConnection;
};

class TTestCustEditor : public TFamilyTestEditor<TWEditorCustFm> {
public:
    TTestCustEditor(std::string Function, std::string Receipt, IConnection* Connection)
        : TFamilyTestEditor(std::move(Function), std::move(Receipt), Connection)
    {
        // TabSheetBase belongs to the base class, so the edits are made in the body, after the
        // base constructor has run.
        EditName = Edit(TabSheetBase, "EditName", "vName", 10);
        EditCity = Edit(TabSheetBase, "EditCity", "vCity", 40);
    }
    TFieldEdit *EditName, *EditCity;
};

class CustEditorTest : public EditorTest {
protected:
    CustEditorTest()
    {
        // Both tables share these columns and differ only in name and key. In SQLite "on conflict
        // replace" turns an explicit NULL into the default, so bShare becomes 0, while a NULL in
        // bDeleted is refused.
        const char* columns = "vName varchar(50) not null, vCity varchar(50), vOwner varchar(50), "
                              "bShare bit not null on conflict replace default 0, "
                              "vAllowedUsers varchar(400) not null on conflict replace default '', "
                              "vAllowedGroups varchar(100), vCreator varchar(50), vEditor varchar(50), "
                              "vReceiptType varchar(50), bDeleted bit not null default 0";
        // Each function row names the other editor's receipt type as its conversion. The fresh
        // party table numbers 甲 as 1 and 乙 as 2: the first is shared and owned by manager, the
        // second unshared and owned by admin. The lead table starts empty.
        server_.exec(std::string("create table T_Party (iPartyNo integer primary key autoincrement, ") + columns
            + "); create table T_Lead (iLeadNo integer primary key autoincrement, " + columns + "); "
            + "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vTransName, "
              "vTransApplink) values ('测试.单位', 'T_Party', 'iPartyNo', 'vName', '测试线索', 'TestLead'), "
              "('测试.线索', 'T_Lead', 'iLeadNo', 'vName', '测试单位', 'TestParty'); "
              "insert into Sys_PageControl (vReceiptType, vPageCaption, vFunctionName, bShare, vAllowedGroups, "
              "vAllowedUsers) values ('测试单位', '权限', '查看', 0, 'A0B0', ''); "
              "insert into T_Party (vName, vCity, vOwner, bShare, vAllowedUsers) values "
              "('甲', '北京', 'manager', 1, ',manager,'), ('乙', '上海', 'admin', 0, '')");
        // rights_ is looked up at each call, so a test can change the rights after making an
        // editor.
        TCRMFunctions::SetCheckRightsFunc([this](const std::string& name) { return rights_.count(name) > 0; });
        TCRMFunctions::SetExtraAppLinkExecuteProc([this](TObject*, const std::string& name, const std::string& params) {
            links_.push_back(name + "?" + params);
        });
    }

    std::unique_ptr<TTestCustEditor> party()
    {
        return std::make_unique<TTestCustEditor>("测试.单位", "测试单位", &tracing_);
    }
    std::unique_ptr<TTestCustEditor> lead()
    {
        return std::make_unique<TTestCustEditor>("测试.线索", "测试线索", &tracing_);
    }
    // Replaces whatever was granted before. The set compares whole strings, so the "*" is a
    // literal part of each name.
    void grantAll() { rights_ = {"业务.*资料转移", "业务.*资料共享", "业务.*资料分配"}; }

    std::set<std::string> rights_;
    std::vector<std::string> links_;
};
