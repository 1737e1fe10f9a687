// The record editor built from the metadata of the test server: field rules filling the
// controls, the first use of a receipt type, tab-sheet rights, the print menu and button rights.

#include "zaru/forms/editor/tests/editortesting.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// "code|name" of every node, children indented by two blanks.
QStringList nodes(TTreeComboBox* tree)
{
    // The iterator visits a parent before its children, so the lines follow the tree from top to
    // bottom. Depth is the number of ancestors: 0201 under 02 has one and gets two blanks.
    QStringList lines;
    for (QTreeWidgetItemIterator it(tree->Tree()); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines << QString(depth * 2, ' ') + (*it)->text(0);
    }
    return lines;
}

TEST_F(EditorTest, FieldRulesFillTheControls)
{
    // The rules have to be stored before Open. TreeBad gets its row here and not in
    // configureChecks, since it causes a message that other tests do not expect.
    configureChecks();
    server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vControlName, vFieldType, vMatchDictionary) "
                 "values ('测试卡片', 'T_Card', 'TreeBad', 'XML字典', '../x')");
    auto e = editor();
    e->Open("");

    // The three choices of the rule replace the designed item, and an empty choice follows them.
    // The combos below end in the same blank, whether their items come from a list, a query or the
    // users.
    EXPECT_EQ(TTestEditor::Items(e->ComboKind), QStringList({"重要", "普通", "一般", ""}));
    EXPECT_EQ(TTestEditor::Items(e->ComboIndustry), QStringList({"软件", "贸易", ""}));
    EXPECT_EQ(TTestEditor::Items(e->ComboSource), QStringList({"决策人", "采购", "技术", "财务", ""}));
    EXPECT_EQ(TTestEditor::Items(e->ComboUser), QStringList({"admin", "manager", "sales", ""}));
    ASSERT_EQ(e->ListTypes->count(), 3);
    EXPECT_EQ(e->ListTypes->item(2)->text(), "C");
    ASSERT_EQ(e->MultiSample->count(), 5);
    // Rows count from 0, so this is the second department, with both columns of the query kept
    // apart.
    EXPECT_EQ(e->MultiSample->Row(1), (std::vector<std::string> {"02", "销售部"}));
    EXPECT_EQ(e->EditCustomer->SQLs, "select iCustomerNo, vCustomerName from Cust_Customer");
    EXPECT_EQ(e->EditCustomer->ConnectionEx, &tracing_);
    // "部门" shows the departments whatever the row's type says.
    EXPECT_EQ(
        nodes(e->TreeDept), QStringList({"01|总经办", "02|销售部", "  0201|销售一部", "  0202|销售二部", "03|财务部"}));
    // The nesting comes from the codes, as 0101 begins with 01. The query for TreeSql selects
    // codes starting with 02, so 02 is its only root.
    EXPECT_EQ(nodes(e->TreeArea), QStringList({"01|北京", "  0101|海淀", "02|上海"}));
    EXPECT_EQ(nodes(e->TreeSql), QStringList({"02|销售部", "  0201|销售一部", "  0202|销售二部"}));
    // A name leaving the REDav folder reads nothing.
    EXPECT_TRUE(nodes(e->TreeBad).isEmpty());
    // Exactly one message, so the other rules must load silently; it has to name the rejected
    // file.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("../x"), std::string::npos);

    // The required name is marked 10 pixels left of it and 4 below its top.
    auto* mark = e->TabSheetBase->findChild<QLabel*>("LabelRequired_EditName");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text(), "*");
    // EditName was placed at (80, 10).
    EXPECT_EQ(mark->pos(), QPoint(70, 14));
    // EditName's rule is the only one that sets bCheckInput, so a second mark would mean that an
    // optional field was taken for a required one.
    EXPECT_EQ(e->findChildren<QLabel*>(QRegularExpression("^LabelRequired_")).size(), 1);

    // This window is not shown, so isVisible would be false for every widget. The check therefore
    // has to ask whether code hid the panel.
    EXPECT_FALSE(HiddenByCode(e->PanelGuide));
    EXPECT_EQ(e->LabelGuide->text(), "名称不能重复");
    EXPECT_EQ(e->TableName, "T_Card");
    EXPECT_EQ(e->KeyField, "iNo");
    EXPECT_EQ(e->ValueField, "vName");
}

// The first opening of a receipt type records its controls; later openings find them.
TEST_F(EditorTest, FirstUseRecordsTheControls)
{
    // configureChecks is left out so that the receipt type has no rules yet, which is what starts
    // the recording.
    auto e = editor();
    e->Open("");
    const auto checks
        = rows("select vControlName, vCheckField, vCaption from Sys_CheckInput where vReceiptType = '测试卡片' "
               "and vTableName = 'T_Card' order by iNo");
    // The map ignores the order of recording, but it would also swallow a control recorded twice.
    // The later comparison of the row count with the map's size catches that.
    std::map<std::string, std::pair<std::string, std::string>> recorded;
    for (const auto& row : checks.rows)
        recorded[row[0].asText()] = {row[1].asText(), row[2].asText()};
    // Controls with both hints give field and caption; those with a single hint, such as MemoText,
    // repeat it. CheckFlag is recorded with blanks in spite of its hint. EditInPanel and EditFunc
    // are missing on purpose, and adding a control to the test editor usually means adding a line
    // here.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"EditName", {"vName", "名称"}},
        {"EditShort", {"vShortName", "简称"}},
        {"ComboKind", {"vKind", "级别"}},
        {"ComboIndustry", {"vIndustry", "行业"}},
        {"ComboSource", {"vSource", "来源"}},
        {"ComboUser", {"vUser", "用户"}},
        {"ListTypes", {"vTypes", "vTypes"}},
        {"MultiSample", {"", ""}},
        {"EditCustomer", {"", ""}},
        {"EditDate", {"dDate", "日期"}},
        {"TreeDept", {"部门", "部门"}},
        {"TreeArea", {"vArea", "vArea"}},
        {"TreeBad", {"vBad", "vBad"}},
        {"TreeSql", {"vDept", "vDept"}},
        {"MemoText", {"vMemo", "vMemo"}},
        {"EditSecret", {"vSecret", "机密"}},
        {"CheckFlag", {"", ""}},
        {"EditInner", {"vInner", "内部"}},
    };
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(checks.rows.size(), expected.size());
    // The editor reads them back and leaves the first page current.
    EXPECT_EQ(e->CheckInputRows->recordCount(), static_cast<int>(expected.size()));
    // The key is assigned by the server, so a value here shows that the rows were read back and
    // not just kept from the recording.
    EXPECT_FALSE(e->CheckInputRows->fieldByName("iNo").isNull());
    EXPECT_EQ(e->PageControl1->currentIndex(), 0);

    // The first editor is still open. The second one finds the stored rows and must leave their
    // number unchanged.
    auto again = editor();
    again->Open("");
    EXPECT_EQ(count("select count(*) from Sys_CheckInput where vReceiptType = '测试卡片'"),
        static_cast<std::int64_t>(expected.size()));
}

// The published toolbar handler, called by its name as a form wiring it would, records a
// control added since the first use.
TEST_F(EditorTest, TheToolbarHandlerRecordsControlsAddedLater)
{
    auto e = editor();
    e->Open("");
    const std::int64_t recorded = count("select count(*) from Sys_CheckInput where vReceiptType = '测试卡片'");
    // Created after Open, so the recording on first use cannot have seen it. The sheet owns the
    // control.
    auto* added = new TFieldEdit(e->TabSheetBase);
    added->setObjectName("EditAdded");
    SetTextHint(added, "vAdded");
    SetHint(added, "后加");
    // invokeMethod answers false when no invokable method has this name, so a renamed or
    // unpublished handler fails here. The call is direct within one thread, and its effects can be
    // checked at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(e.get(), "RzToolbar1DblClick"));
    // One more row and no others: controls already recorded are not written again.
    EXPECT_EQ(count("select count(*) from Sys_CheckInput where vReceiptType = '测试卡片'"), recorded + 1);
    const auto row = rows("select vCheckField, vCaption from Sys_CheckInput where vControlName = 'EditAdded'");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].asText(), "vAdded");
    EXPECT_EQ(row.rows[0][1].asText(), "后加");
    // The editor's own copy of the rules must have the new row as well, not just the server.
    EXPECT_TRUE(e->CheckInputRows->locate("vControlName", tarvix::dataset::Variant("EditAdded")));
}

TEST_F(EditorTest, AFunctionWithoutMetadataOpensEmpty)
{
    // There is no function row for this name, so the editor learns no table. The link still counts
    // as handled, and the key in it must not cause a message or leave browse state.
    auto e = editor("测试.无此功能", "无此单据");
    EXPECT_TRUE(e->Open("KeyField=1"));
    EXPECT_EQ(e->TableName, "");
    // Without a table name no controls are recorded.
    EXPECT_EQ(count("select count(*) from Sys_CheckInput where vReceiptType = '无此单据'"), 0);
    EXPECT_EQ(e->EditState, TWEditorFm::esBrowse);
    EXPECT_EQ(e->StatusText(0), "");
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(HiddenByCode(e->PanelGuide));

    // Metadata tables that do not answer read as none.
    server_.exec(
        "insert into Sys_Functions (vFunctionName, vTableName, vCodeField) values ('测试.卡片二', 'T_Card', 'iNo'); "
        "drop table Sys_PageControl; drop table Sys_Popupmenu");
    // This function has its metadata row, so the editor gets as far as the dropped tables.
    // PageRows stays null, which hides no sheet, while the print button goes because there is no
    // menu to show.
    auto broken = editor("测试.卡片二", "测试卡片二");
    EXPECT_TRUE(broken->Open(""));
    EXPECT_EQ(broken->PageRows, nullptr);
    EXPECT_TRUE(broken->TabShown("TabSheetInner"));
    EXPECT_TRUE(HiddenByCode(broken->BtnPrint));
}

TEST_F(EditorTest, TabSheetRights)
{
    // The first card gets key 1, which the links below open. 其他 has a row for changing but none
    // for viewing, so its sheet is visible to both users and differs only in being editable. 基本信息
    // admits nobody, yet its sheet is expected to stay shown.
    server_.exec("insert into T_Card (vName) values ('甲'); "
                 "insert into Sys_PageControl (vReceiptType, vPageCaption, vFunctionName, bShare, vAllowedGroups, "
                 "vAllowedUsers) values "
                 "('测试卡片', '内部', '查看', 0, '', 'manager;'), "
                 "('测试卡片', '基本信息', '查看', 0, '', ''), "
                 "('测试卡片', '功能', '查看', 0, 'B1', ''), "
                 "('测试卡片', '其他', '修改', 0, 'A0', ',manager,')");
    // The login comes before the editor is made, so that it opens with the rights of this user.
    login("sales", "sales");
    auto e = editor();
    e->Open("KeyField=1");
    EXPECT_TRUE(e->TabShown("TabSheetBase"));
    EXPECT_TRUE(e->TabShown("TabSheetMore"));
    EXPECT_TRUE(e->TabShown("TabSheetFunc"));
    EXPECT_FALSE(e->TabShown("TabSheetInner"));
    // Browse: nothing can be changed; editing: what the change rights allow.
    EXPECT_FALSE(e->TabSheetBase->isEnabled());
    e->BtnEdit->click();
    EXPECT_TRUE(e->TabSheetBase->isEnabled());
    // The change right of 其他 names group A0 and manager, neither of which fits sales, so the sheet
    // stays locked in edit state.
    EXPECT_FALSE(e->Sheet("TabSheetMore")->isEnabled());
    EXPECT_EQ(e->EditName->text(), "甲");

    login("manager", "manager");
    auto m = editor();
    // Action=EDIT opens the record in edit state straight away, so no click is needed before the
    // sheet is enabled.
    m->Open("KeyField=1&Action=EDIT");
    EXPECT_TRUE(m->TabShown("TabSheetInner"));
    // Group B1 let sales see this sheet but does not cover manager.
    EXPECT_FALSE(m->TabShown("TabSheetFunc"));
    EXPECT_TRUE(m->Sheet("TabSheetMore")->isEnabled());
}

TEST_F(EditorTest, PrintMenuAndButtonRights)
{
    // Each menu row tests one rule for sales. A to C are shared, D and G name the user with either
    // separator, and F names group B1 inside C1B1. E and H hold longer names that merely contain
    // sales, and X belongs to another function.
    server_.exec("insert into T_Card (vName) values ('甲'); "
                 "update Sys_Functions set bActionRight = 1 where vFunctionName = '测试.卡片'; "
                 "insert into Sys_ActionRight (vFunctionName, vUserName, vActions) values ('测试.卡片', 'sales', "
                 "'[Insert][Print]'); "
                 "insert into Sys_Popupmenu (vFunctionName, vCode, Caption, Hint, bShare, bSignExcel, vAllowedGroups, "
                 "vAllowedUsers) values "
                 "('测试.卡片', '01', '报表.A', 'PA', 1, 1, '', ''), "
                 "('测试.卡片', '02', '报表.B', 'PB', 1, 0, '', ''), "
                 "('测试.卡片', '03', '.C', 'PC', 1, 0, '', ''), "
                 "('测试.卡片', '04', 'D', 'PD', 0, 0, '', 'sales;'), "
                 "('测试.卡片', '05', 'E', 'PE', 0, 0, '', ',asales,'), "
                 "('测试.卡片', '06', 'F', 'PF', 0, 0, 'C1B1', ''), "
                 "('测试.卡片', '07', 'G', 'PG', 0, 0, '', ',x,sales,'), "
                 "('测试.卡片', '08', 'H', 'PH', 0, 0, '', 'salesman;'), "
                 "('其他.功能', '01', 'X', 'PX', 1, 0, '', '')");
    login("sales", "sales");
    auto e = editor();
    e->Open("KeyField=1");

    QStringList top;
    for (QAction* item : e->PopupMenuPrint->actions())
        top << item->text();
    // E, H and X are gone, and the two captions starting with 报表 share one entry. .C keeps its
    // point because no group name precedes it.
    EXPECT_EQ(top, QStringList({"报表", ".C", "D", "F", "G"}));
    QMenu* group = e->PopupMenuPrint->actions()[0]->menu();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->actions().size(), 2);
    QAction* a = group->actions()[0];
    EXPECT_EQ(a->text(), "A");
    EXPECT_EQ(HintOf(a), "PA");
    // The Tag carries the row's bSignExcel flag: 1 for A, 0 for B.
    EXPECT_EQ(a->property("Tag").toInt(), 1);
    EXPECT_EQ(group->actions()[1]->property("Tag").toInt(), 0);

    // "[Insert][Print]": new, copy and print; save and cancel have no hint and stay.
    for (QToolButton* shown : {e->BtnNew, e->BtnCopy, e->BtnPrint, e->BtnSave, e->BtnCancel})
        EXPECT_FALSE(HiddenByCode(shown)) << shown->objectName().toStdString();
    // Neither button's action is in the user's list.
    for (QToolButton* hidden : {e->BtnEdit, e->BtnDelete})
        EXPECT_TRUE(HiddenByCode(hidden));

    // A print item sends the record's link; nothing while editing.
    std::vector<std::string> links;
    // The hook replaces the real handling of links. It refers to the local list, so it is only
    // usable while this test body runs.
    TCRMFunctions::SetExtraAppLinkExecuteProc(
        [&](TObject*, const std::string& name, const std::string& params) { links.push_back(name + "?" + params); });
    a->trigger();
    ASSERT_EQ(links.size(), 1u);
    // Action takes the item's hint, PA, and ID the key of the open record.
    EXPECT_EQ(links[0], "FastReport?FReceiptType=测试卡片&FrNo=1&Action=PA&FTBMain=T_Card&KeyField=iNo&ID=1");
    // New leaves browse state, after which the same item must send nothing: the count stays at 1.
    e->BtnNew->click();
    a->trigger();
    EXPECT_EQ(links.size(), 1u);

    // The menu opens under the button on a left-button release only.
    e->show();
    e->BtnPrintMouseUp(Qt::RightButton);
    EXPECT_FALSE(e->PopupMenuPrint->isVisible());
    e->BtnPrintMouseUp(Qt::LeftButton);
    EXPECT_TRUE(e->PopupMenuPrint->isVisible());
    // The menu's corner lies at the button's left edge, 2 pixels below its height.
    EXPECT_EQ(e->PopupMenuPrint->pos(), e->BtnPrint->mapToGlobal(QPoint(0, e->BtnPrint->height() + 2)));
    e->PopupMenuPrint->hide();

    // The menu does not bring back a button the rights hide, and without items the button goes.
    server_.exec("update Sys_ActionRight set vActions = '[Insert]' where vUserName = 'sales'");
    auto noRight = editor("测试.卡片", "测试卡片二");
    noRight->Open("KeyField=1");
    EXPECT_TRUE(HiddenByCode(noRight->BtnPrint));
    login("admin", "admin");
    server_.exec(
        "insert into Sys_Functions (vFunctionName, vTableName, vCodeField) values ('测试.卡片二', 'T_Card', 'iNo')");
    // The reverse case: this function does not ask for action rights and has no menu rows, so the
    // button is hidden for lack of items.
    auto empty = editor("测试.卡片二", "测试卡片");
    empty->Open("KeyField=1");
    EXPECT_TRUE(HiddenByCode(empty->BtnPrint));
}

} // namespace

namespace {

// A window made smaller than a designed sheet scrolls the sheet: every input keeps its size and
// place and can be reached.
TEST_F(EditorTest, ASmallWindowScrollsItsSheets)
{
    auto e = editor();
    e->Open("");
    e->show();
    // The inputs reach about 500 pixels across (300 + 200) and 284 down (260 + 24), so neither
    // direction fits into this window.
    e->resize(320, 240);
    // Layout and scroll ranges are updated through events, so they have to be processed before
    // anything is measured.
    QApplication::processEvents();
    auto* scroll = e->findChild<QScrollArea*>("ScrollMaster");
    ASSERT_NE(scroll, nullptr);
    QWidget* base = e->Sheet("TabSheetBase");
    const QRect inputs = base->childrenRect();
    // The sheet must still cover all its inputs, which shows that it kept its size and was not
    // squeezed to the window.
    EXPECT_GE(base->width(), inputs.right());
    EXPECT_GE(base->height(), inputs.bottom());
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

    // At its designed size nothing scrolls.
    e->resize(780, 600);
    // The ranges have to be recalculated again after growing, or the old maxima would be read.
    QApplication::processEvents();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
