// The product-type editor on the test server: the check tree of the receipt type's types, groups
// that cannot be ticked, and the ticked types saved and read back.

#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/forms/editors/tests/editorstesting.h"
#include "zaru/forms/editors/wproductfm.h"

#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>

namespace {

class TTestProductEditor : public TFamilyTestEditor<TWProductFm> {
public:
    explicit TTestProductEditor(IConnection* Connection)
        : TFamilyTestEditor("测试.产品", "测试产品", Connection)
    {
        EditName = Edit(PanelMain, "EditName", "vName", 140);
    }
    // Resolves a path such as "G\T1" one part at a time: "G" is sought among the top-level items,
    // then "T1" among the children of the item just found. The first missing part ends the walk
    // with null, so a test should assert on the result before using it.
    QTreeWidgetItem* Node(const QString& Path) const
    {
        QTreeWidgetItem* item = nullptr;
        for (const QString& part : Path.split('\\')) {
            const int count = item ? item->childCount() : CheckTreeType->topLevelItemCount();
            QTreeWidgetItem* found = nullptr;
            // The loop stops at the first match, so of two siblings with the same text the upper
            // one is returned.
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = item ? item->child(i) : CheckTreeType->topLevelItem(i);
                if (child->text(0) == part)
                    found = child;
            }
            item = found;
            if (!item)
                return nullptr;
        }
        return item;
    }
    TFieldEdit* EditName;
};

class ProductEditorTest : public EditorTest {
protected:
    // The rows are chosen for what the tree must do with them: T2 is inserted before T1 so that
    // sorting shows, and the row of the other receipt type must stay out of the tree. The doubled
    // backslash in the C++ literal reaches the table as a single one.
    ProductEditorTest()
    {
        server_.exec("create table T_Prod (iNo integer primary key autoincrement, vName varchar(50), "
                     "vProductType varchar(200), vMemo varchar(200), vOwner varchar(50), vCreator varchar(50), "
                     "vEditor varchar(50), vReceiptType varchar(50), bDeleted bit not null default 0); "
                     "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField) values "
                     "('测试.产品', 'T_Prod', 'iNo', 'vName'); "
                     "insert into Dic_ProductType (vReceiptType, vProductType) values ('测试产品', 'G\\T2'), "
                     "('测试产品', 'G\\T1'), ('其他', 'X')");
    }
    // Each call builds a separate editor on the same server, so a second one can only know what
    // the first one stored.
    std::unique_ptr<TTestProductEditor> product() { return std::make_unique<TTestProductEditor>(&tracing_); }
};

TEST_F(ProductEditorTest, TickedTypesSavedAndReadBack)
{
    auto e = product();
    e->Open("Action=INSERT");
    // Three dictionary rows give one top level item, because two share group G and the third
    // belongs to another receipt type.
    ASSERT_EQ(e->CheckTreeType->topLevelItemCount(), 1);
    QTreeWidgetItem* group = e->Node("G");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->text(0), "T1");
    // A tick on a group does not hold: the state is expected to be back at unchecked straight
    // after the call.
    group->setCheckState(0, Qt::Checked);
    EXPECT_EQ(group->checkState(0), Qt::Unchecked);
    e->Node("G\\T1")->setCheckState(0, Qt::Checked);
    e->Node("G\\T2")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(e->Node("G\\T2")->checkState(0), Qt::Checked);
    // Only the leaf texts are listed, each closed by a semicolon and without the group, which is
    // why the same text in another group cannot be told apart later.
    EXPECT_EQ(e->GetSelectedItems(), "T1;T2;");
    e->Memo->setPlainText("备注内容");
    e->EditName->setText("产品甲");
    e->BtnSave->click();
    ASSERT_EQ(e->EditState, TWEditorFm::esBrowse);
    // KeyNo is read after the save has returned to browse state, when it holds the key of the
    // inserted row.
    const std::string key = std::to_string(e->KeyNo);
    EXPECT_EQ(text("select vProductType from T_Prod where iNo = " + key), "T1;T2;");
    EXPECT_EQ(text("select vMemo from T_Prod where iNo = " + key), "备注内容");

    // The same text under two groups is ticked in both.
    server_.exec("insert into Dic_ProductType (vReceiptType, vProductType) values ('测试产品', 'H\\T1')");
    // The second editor is built after H\T1 was added, so its tree has both groups while the
    // stored text is still "T1;T2;".
    auto again = product();
    again->Open("KeyField=" + key);
    EXPECT_EQ(again->Node("G\\T1")->checkState(0), Qt::Checked);
    EXPECT_EQ(again->Node("G\\T2")->checkState(0), Qt::Checked);
    EXPECT_EQ(again->Node("H\\T1")->checkState(0), Qt::Checked);
    // The group stays unticked even though its only child is ticked.
    EXPECT_EQ(again->Node("H")->checkState(0), Qt::Unchecked);
    again->BtnNew->click();
    EXPECT_EQ(again->GetSelectedItems(), "");

    // The toolbar reads print, save, new, edit, delete, copy, cancel.
    auto* bar = static_cast<QHBoxLayout*>(again->PanelButtons->layout());
    QStringList order;
    // The first seven layout items must all be widgets, since a spacer would give a null widget
    // here.
    for (int i = 0; i < 7; ++i)
        order << bar->itemAt(i)->widget()->objectName();
    EXPECT_EQ(order, QStringList({"BtnPrint", "BtnSave", "BtnNew", "BtnEdit", "BtnDelete", "BtnCopy", "BtnCancel"}));
}

} // namespace
