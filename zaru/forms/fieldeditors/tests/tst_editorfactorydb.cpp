// The field editors against the demo database: the factory reading the field dictionary's rows,
// the drop-down dictionary loading its items, and the lookup editor picking a row in the paged
// lookup dialog.

#include "zaru/forms/fieldeditors/editorfactory.h"
#include "zaru/forms/fieldeditors/interfacedcheckbox.h"
#include "zaru/forms/fieldeditors/interfacedcombodict.h"
#include "zaru/forms/fieldeditors/interfaceddatetimeedit.h"
#include "zaru/forms/fieldeditors/interfacededitors.h"
#include "zaru/forms/pickers/searchdlgfm.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <typeinfo>

namespace {

// Builds a table with one column per kind of editor and opens it. Four columns also get a
// dictionary row; bFlag, dDay, VMEMO and vOther have none and must be judged by the column alone.
class EditorFactoryTest : public FormsTest {
protected:
    EditorFactoryTest()
        : FormsTest("admin")
    {
        exec("create table Test_Card (iNo integer primary key autoincrement, vName varchar(50), "
             "vKind varchar(20), vCity varchar(20), iCount integer, bFlag bit, dDay datetime, VMEMO varchar(200), "
             "vOther varchar(20))");
        exec("insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType, "
             "vMatchDictionary, vIDField, vFieldChoices, vDefaultValue, bCanBeNull) values "
             "('Test_Card', 'vName', '名称', 1, '', '', '', '', '无名', 0), "
             "('Test_Card', 'vKind', '类别', 1, '严格枚举', '', '', '甲;乙', '乙', 1), "
             "('Test_Card', 'vCity', '城市', 1, '严格字典', 'Dic_PhoneKind', 'vPhoneKind', '', '', 1), "
             "('Test_Card', 'iCount', '数量', 1, '数值', '', '', '', '', 1)");
        // The table has no rows: creating an editor needs only the columns' definitions.
        card = connection_->OpenQuery("select * from Test_Card");
    }

    std::unique_ptr<TEditInterface> editorOf(const std::string& column)
    {
        // The table name is in lower case while the dictionary row says Test_Card, so the lookup
        // has to ignore case.
        return TEditorFactory::CreateFieldEditor("test_card", card->fieldByName(column), &parent);
    }

    std::unique_ptr<TClientDataSet> card;
    QWidget parent;
};

TEST_F(EditorFactoryTest, ADictionaryRowOrElseTheColumnsTypeDecides)
{
    auto name = editorOf("vName");
    // typeid asks for the exact class; a dynamic_cast would also accept a lookup or number editor,
    // since both derive from TInterfacedEditor.
    EXPECT_EQ(typeid(*name), typeid(TInterfacedEditor));
    EXPECT_EQ(name->GetValue(), "无名");
    EXPECT_FALSE(name->GetCanBeNull());
    // A field with a dictionary row shows its column name as the hint; vOther, without a row,
    // shows none.
    EXPECT_EQ(static_cast<TInterfacedEditor&>(*name).Edit()->placeholderText(), "vName");

    auto kind = editorOf("vKind");
    EXPECT_EQ(typeid(*kind), typeid(TInterfacedCombobox));
    EXPECT_EQ(kind->GetValue(), "乙");
    // "严格枚举" restricts the choice to the listed items, just as "严格字典" makes the lookup editor
    // below read-only.
    EXPECT_TRUE(static_cast<TInterfacedCombobox&>(*kind).IsDropDownList());

    // A word with "字典" looks up the dictionary, its id field and the field's description.
    auto city = editorOf("vCity");
    auto& lookup = dynamic_cast<TInterfacedButtonEdit&>(*city);
    // Joined from the row's dictionary, id field and description; the first two parts become the
    // table and the field of the lookup.
    EXPECT_EQ(lookup.GetValueChoices(), "Dic_PhoneKind;vPhoneKind;城市");
    EXPECT_EQ(lookup.LookupTable(), "Dic_PhoneKind");
    EXPECT_EQ(lookup.LookupField(), "vPhoneKind");
    EXPECT_TRUE(lookup.Edit()->isReadOnly());

    EXPECT_EQ(typeid(*editorOf("iCount")), typeid(TInterfacedNumbericEdit));
    EXPECT_EQ(typeid(*editorOf("bFlag")), typeid(TInterfacedCheckBox));
    EXPECT_EQ(typeid(*editorOf("dDay")), typeid(TInterfacedDateTimeEdit));
    EXPECT_EQ(typeid(*editorOf("VMEMO")), typeid(TInterfacedMemo));
    auto other = editorOf("vOther");
    EXPECT_EQ(typeid(*other), typeid(TInterfacedEditor));
    EXPECT_EQ(static_cast<TInterfacedEditor&>(*other).Edit()->placeholderText(), "");
}

TEST_F(EditorFactoryTest, TheDropDownDictionaryLoadsFromATableOrASelect)
{
    TInterfacedComboDict table("", &parent);
    table.SetChoices("Dic_PhoneKind;iNo;vPhoneKind");
    // Setting the connection loads the items, so the choices must be set before it.
    table.SetConnection(connection_);
    EXPECT_EQ(table.Items(), (std::vector<std::string> {"5|座机", "6|手机", "7|传真"}));
    // Items read "code|value". Setting the value alone finds its item, "7|传真", and the code
    // follows from it.
    table.SetProperty("VALUE", "传真");
    EXPECT_EQ(table.GetProperty("CODE"), "7");

    TInterfacedComboDict select("", &parent);
    select.SetChoices("select vGroupID, vGroupName from Sys_Group where vGroupID like 'B%' order by vGroupID");
    // One part names the code and the value field alike, which a select has no column of.
    EXPECT_EQ(select.CodeField(), select.Dictionary());
    EXPECT_ANY_THROW(select.SetConnection(connection_));
    TInterfacedComboDict both("", &parent);
    // The first part may be a whole select; the two names after its semicolon pick the code and
    // value columns from the result.
    both.SetChoices("select vGroupID, vGroupName from Sys_Group where vGroupID like 'B%' order by vGroupID;"
                          "vGroupID;vGroupName");
    both.SetConnection(connection_);
    EXPECT_EQ(both.Items(), (std::vector<std::string> {"B0|销售经理", "B1|销售人员"}));
}

TEST_F(EditorFactoryTest, TheLookupShowsTheChosenRowsValue)
{
    TInterfacedButtonEdit lookup("", &parent);
    lookup.SetChoices("Dic_PhoneKind;vPhoneKind");
    lookup.ButtonClick(); // no connection yet: nothing opens
    lookup.SetConnection(connection_);
    std::string sql;
    // Acts as the user once the dialog is up. It must be set before ButtonClick, which returns
    // only after the dialog has closed.
    onModal = [&](QWidget* form) {
        auto* dialog = qobject_cast<TPLAT_SearchDlgFm*>(form);
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        // Copied out while the dialog exists, for the comparison after it has closed.
        sql = dialog->Pager().BaseSQL();
        ASSERT_TRUE(dialog->MasterDataset()->locate("vPhoneKind", "传真"));
        dialog->accept();
    };
    lookup.ButtonClick();
    EXPECT_EQ(sql, "select * from Dic_PhoneKind");
    EXPECT_EQ(lookup.GetValue(), "传真"); // the value, not "vPhoneKind=传真"

    onModal = nullptr; // cancelled: the value stays
    lookup.ButtonClick();
    EXPECT_EQ(lookup.GetValue(), "传真");
}

} // namespace
