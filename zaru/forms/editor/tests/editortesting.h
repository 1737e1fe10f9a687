/*
 * Supplies the editor window and the fixture that the record editor's widget tests share. The
 * window builds its named controls in its constructor and reads its metadata when Open passes the
 * link's parameters to ApplinkInit. The fixture creates the card table and its function row before
 * a test body runs; field rules are added by configureChecks, which a test has to call before Open
 * if it wants them. Windows made by editor() work through the fixture's tracing_ connection, so
 * they must be gone before the fixture is.
 */
#pragma once

// A record editor of the tests' own over the table T_Card of the test server: four designed pages
// with every kind of input control, a group box and a panel, and the metadata rows that
// configure it.

#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/tracingconnection.h"
#include "zaru/forms/editor/weditorfm.h"

#include "platform/text/encoding.h"

#include <QLabel>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

class TTestEditor : public TWEditorFm {
    Q_OBJECT

public:
    TTestEditor(std::string Function, std::string Receipt, IConnection* Connection)
        : FFunction(std::move(Function))
        , FReceipt(std::move(Receipt))
        , FConnection(Connection)
    {
        // The controls have to exist, with names and hints set, before Open, because the field
        // rules address them by object name. The text hint carries the field and the hint the
        // caption, so EditName is recorded as vName and 名称. Where a text hint is missing, as on
        // ListTypes, the hint stands for both.
        QWidget* base = TabSheetBase;
        label(base, "名  称", 10, 12);
        EditName = control<TFieldEdit>(base, "EditName", 80, 10, "vName", "名称");
        EditShort = control<TFieldEdit>(base, "EditShort", 300, 10, "vShortName", "简称");
        ComboKind = control<TFieldComboBox>(base, "ComboKind", 80, 40, "vKind", "级别");
        // A choice present from the design. With the rule from configureChecks the combo is
        // expected to hold that rule's choices and a blank, so this item must not survive.
        ComboKind->addItems({"设计时的项"});
        ComboIndustry = control<TFieldComboBox>(base, "ComboIndustry", 300, 40, "vIndustry", "行业");
        ComboSource = control<TFieldComboBox>(base, "ComboSource", 80, 70, "vSource", "来源");
        ComboSource->SetStyle(TFieldComboBox::csDropDown);
        ComboUser = control<TFieldComboBox>(base, "ComboUser", 300, 70, "vUser", "用户");
        ListTypes = control<TCheckListBox>(base, "ListTypes", 80, 100, "", "vTypes");
        MultiSample = control<TMultiColumnComboBox>(base, "MultiSample", 300, 100, "", "");
        EditCustomer = control<TKVBSuperEdit>(base, "EditCustomer", 80, 200, "", "");
        EditDate = control<TDateTextEdit>(base, "EditDate", 300, 200, "dDate", "日期");
        TreeDept = control<TTreeComboBox>(base, "TreeDept", 80, 230, "", "部门");
        TreeArea = control<TTreeComboBox>(base, "TreeArea", 300, 230, "", "vArea");
        TreeBad = control<TTreeComboBox>(base, "TreeBad", 80, 260, "", "vBad");
        TreeSql = control<TTreeComboBox>(base, "TreeSql", 300, 260, "", "vDept");

        QWidget* more = AddSheet("其他", "TabSheetMore");
        MemoText = control<TFieldMemo>(more, "MemoText", 80, 10, "", "vMemo");
        // An input inside a group box takes part in the recording of controls: EditSecret is in
        // the expected rows of the first-use test. EditInPanel, inside the panel below, is not, so
        // the two containers must stay of different types.
        GroupSecret = new TFieldGroupBox("机密信息", more);
        GroupSecret->setGeometry(10, 120, 400, 80);
        EditSecret = control<TFieldEdit>(GroupSecret, "EditSecret", 80, 30, "vSecret", "机密");
        PanelSkip = new TFieldPanel(more);
        PanelSkip->setGeometry(10, 210, 400, 40);
        EditInPanel = control<TFieldEdit>(PanelSkip, "EditInPanel", 10, 10, "vPanel", "面板中");
        CheckFlag = control<TFieldCheckBox>(more, "CheckFlag", 80, 260, "", "bFlag");
        // EditFunc is absent from the rows expected after first use, while EditInner on the next
        // sheet is present. Moving either control to another sheet changes what that test proves.
        QWidget* func = AddSheet("功能", "TabSheetFunc");
        EditFunc = control<TFieldEdit>(func, "EditFunc", 80, 10, "vFunc", "功能");
        QWidget* inner = AddSheet("内部", "TabSheetInner");
        EditInner = control<TFieldEdit>(inner, "EditInner", 80, 10, "vInner", "内部");
    }

    IConnection* GetFormConnection() override { return FConnection; }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitTBField() override
    {
        // The names are set first and the base initialisation runs last, which lets BeforeInit
        // replace either name or prepare other members before the base class starts its work.
        FunctionName = FFunction;
        ReceiptType = FReceipt;
        if (BeforeInit)
            BeforeInit(*this);
        TWEditorFm::InitTBField();
    }
    // Keeps the parameters for a test to inspect. The base version is not called, so nothing else
    // happens on this path.
    void ApplinkDoAdd(const std::string& Params) override { AddParams = Params; }

    // Opens as the registry does: ApplinkInit with the link's parameters.
    bool Open(const std::string& Params)
    {
        // Starts as true, so Open answers false only when ApplinkInit clears the flag.
        bool handled = true;
        ApplinkInit(nullptr, Params.c_str(), handled);
        return handled;
    }
    QWidget* Sheet(const char* name) const { return findChild<QWidget*>(name); }
    // Asks whether the tab is offered, not whether its page is current or on screen, so it also
    // works on a window that was not shown.
    bool TabShown(const char* name) const { return PageControl1->isTabVisible(PageControl1->indexOf(Sheet(name))); }
    // Blank items are kept, so a test can compare the whole list, including the empty choice at
    // the end.
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Empty by default. It has to be assigned between editor() and Open, since it runs from
    // InitTBField.
    std::function<void(TTestEditor&)> BeforeInit;
    std::string AddParams;
    // Qt parents own the controls; these pointers are valid as long as the editor lives and must
    // not be deleted through it.
    TFieldEdit *EditName, *EditShort, *EditSecret, *EditInPanel, *EditFunc, *EditInner;
    TFieldComboBox *ComboKind, *ComboIndustry, *ComboSource, *ComboUser;
    TCheckListBox* ListTypes;
    TMultiColumnComboBox* MultiSample;
    TKVBSuperEdit* EditCustomer;
    TDateTextEdit* EditDate;
    TTreeComboBox *TreeDept, *TreeArea, *TreeBad, *TreeSql;
    TFieldMemo* MemoText;
    TFieldGroupBox* GroupSecret;
    TFieldPanel* PanelSkip;
    TFieldCheckBox* CheckFlag;

private:
    // The parent owns the label, so the pointer can be dropped.
    static void label(QWidget* parent, const char* text, int x, int y) { (new QLabel(text, parent))->move(x, y); }
    template <class C>
    static C* control(QWidget* parent, const char* name, int x, int y, const char* textHint, const char* hint)
    {
        // Every control is 200 by 24. With left edges at 80 and 300, the first column ends at 280
        // and leaves a gap of 20 before the second. Tests on the required mark and on scrolling
        // depend on these positions.
        auto* c = new C(parent);
        c->setObjectName(name);
        c->setGeometry(x, y, 200, 24);
        // An empty string means that the control is to have no such hint, and the setter is not
        // called at all.
        if (*textHint)
            SetTextHint(c, textHint);
        if (*hint)
            SetHint(c, hint);
        return c;
    }

    std::string FFunction, FReceipt;
    // Not owned; the editor hands it out through GetFormConnection.
    IConnection* FConnection;
};

// Each test gets the card table and its metadata anew from the constructor. Field rules are left
// out on purpose of the common setup, because the first-use tests need a receipt type without any.
class EditorTest : public ServerTest {
protected:
    static constexpr const char* kFunction = "测试.卡片";
    static constexpr const char* kReceipt = "测试卡片";

    EditorTest()
        : tracing_(connection_)
    {
        // The function row ties the names together: table T_Card, key iNo, value field vName and
        // the guide text the editor shows. bDeleted defaults to 0, so tests can insert a card by
        // name alone, and the first one gets iNo 1, the key they open.
        server_.exec("create table T_Card (iNo integer primary key autoincrement, vName varchar(50) not null, "
                     "vShortName varchar(50), vKind varchar(20), vIndustry varchar(20), vSource varchar(20), "
                     "vUser varchar(20), vTypes varchar(100), dDate datetime, vMemo varchar(200), vSecret varchar(50), "
                     "bFlag bit, vPanel varchar(20), vInner varchar(20), vOwner varchar(50), vCreator varchar(50), "
                     "vEditor varchar(50), vReceiptType varchar(50), "
                     "bDeleted bit not null default 0); "
                     "create table T_Industry (vName varchar(20)); "
                     "insert into T_Industry values ('软件'); insert into T_Industry values ('贸易'); "
                     "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vGuide) "
                     "values ('测试.卡片', 'T_Card', 'iNo', 'vName', '名称不能重复'); "
                     "insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay) "
                     "values ('T_Card', 'vSecret', '机密', 1)");
        // An option that is not set reads as an empty text.
        TCRMFunctions::SetGetOptionValueFunc(
            [](const std::string& name) { return TSystemOptions::GetOptionValue(name, ""); });
        TSystemOptions::GetInstance();
    }
    ~EditorTest() override
    {
        // The hooks are set on the class TCRMFunctions and not on an object, so they outlast a
        // test. The cleanup belongs in the destructor to run even when an assertion ends the body
        // early.
        ClearRegistrySlots();
        TCRMFunctions::SetHostContext(GlobalHostContext());
    }

    // The field rules of the test card, and the area dictionary one of them names.
    void configureChecks()
    {
        // Creates the file that the TreeArea rule below names.
        writeAreas(scratch_.path / "redav");
        // Choices are separated by semicolons: 'A;B;C' gives three items. Doubled quotes are SQL
        // escapes, so the stored query for ComboSource ends in vType='客户'. TreeDept deliberately
        // carries the choices x;y, which the tree is expected to ignore in favour of the
        // departments. EditName's row is the one with bCheckInput and bCheckSame set.
        server_.exec(
            "insert into Sys_CheckInput (vReceiptType, vTableName, vControlName, vCheckField, vCaption, vFieldType, "
            "vMatchDictionary, vFieldChoices, bCheckInput, bCheckSame, vAllowedUsers) values "
            "('测试卡片', 'T_Card', 'EditName', 'vName', '名称', '', '', '', 1, 1, ''), "
            "('测试卡片', 'T_Card', 'ComboKind', 'vKind', '级别', '枚举', '', '重要;普通;一般', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'ComboIndustry', 'vIndustry', '行业', '字典', 'select vName from T_Industry', '', "
            "0, 0, ''), "
            "('测试卡片', 'T_Card', 'ComboSource', 'vSource', '来源', '枚举字典', "
            "'select vPositionRole from Dic_PositionRole where vType=''客户''', '', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'ComboUser', 'vUser', '用户', '用户', '', '', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'ListTypes', 'vTypes', '类别', '枚举', '', 'A;B;C', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'MultiSample', '', '', '字典', 'select vCode, vDepartment from Dic_Department', "
            "'', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'EditCustomer', '', '', '字典', 'select iCustomerNo, vCustomerName from "
            "Cust_Customer', '', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'TreeDept', '', '', '枚举', '', 'x;y', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'TreeArea', '', '', 'XML字典', 'areas.xml', '', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'TreeSql', '', '', '字典', "
            "'select vCode, vDepartment from Dic_Department where vCode like ''02%''', '', 0, 0, ''), "
            "('测试卡片', 'T_Card', 'EditSecret', 'vSecret', '机密', '', '', '', 0, 0, ',admin,')");
    }

    static void writeAreas(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        // The rule asks for areas.xml while the file is called Areas.XML, so filling TreeArea also
        // proves that case is ignored. Binary mode keeps the encoded bytes unchanged, and the
        // stream closes on return, before an editor reads the file.
        std::ofstream out(folder / "Areas.XML", std::ios::binary);
        // The header declares GB2312; GB18030 is a superset of it, so the converted bytes agree
        // with the declaration. Code 0101 begins with 01, which places 海淀 under 北京.
        out << tarvix::text::utf8ToGb18030(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"vCode\" fieldtype=\"string\" WIDTH=\"10\"/>"
            "<FIELD attrname=\"vName\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS></METADATA><ROWDATA>"
            "<ROW vCode=\"01\" vName=\"北京\"/><ROW vCode=\"0101\" vName=\"海淀\"/>"
            "<ROW vCode=\"02\" vName=\"上海\"/></ROWDATA></DATAPACKET>")
                   .text;
    }

    std::unique_ptr<TTestEditor> editor(const std::string& function = kFunction, const std::string& receipt = kReceipt)
    {
        // The window keeps the address of tracing_. A test's local pointer is destroyed at the end
        // of its body, before the fixture's members.
        return std::make_unique<TTestEditor>(function, receipt, &tracing_);
    }
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }
    std::string text(const std::string& sql)
    {
        // Null reads as an empty text, so a test cannot tell the two apart through this helper.
        const tarvix::db::Value value = scalar(sql);
        return value.isNull() ? std::string() : value.asText();
    }

    TracingConnection tracing_;
};
