/*
 * Turns a table column or a control-type word into a configured field editor in two stages. A plan
 * from EditorPlanForWord or EditorPlanForColumn first settles which editor is wanted and how it is
 * set up; CreateEditor then builds the editor from that plan. CreateFieldEditor goes by the word
 * when the field dictionary has a row for the column, and by the column's type otherwise. The
 * caller receives ownership through the unique_ptr.
 */
#include "zaru/forms/fieldeditors/editorfactory.h"

#include "platform/dataset/field.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/forms/fieldeditors/interfacedcheckbox.h"
#include "zaru/forms/fieldeditors/interfacedcombodict.h"
#include "zaru/forms/fieldeditors/interfaceddatetimeedit.h"
#include "zaru/forms/fieldeditors/interfacededitors.h"

std::unique_ptr<TEditInterface> TEditorFactory::CreateFieldEditor(
    const std::string& TableName, const tarvix::dataset::Field& Field, QWidget* Parent)
{
    // FieldByName is given neither table nor column, so the reads below depend on this FieldExists
    // call coming first.
    if (TDataEnvironment::FieldExists(TableName, Field.fieldName())) {
        const auto text = [](const char* name) { return TDataEnvironment::FieldByName(name).asString(); };
        const std::string word = text("vFieldType");
        const std::string choices = DictionaryRowChoices(
            word, text("vMatchDictionary"), text("vIDField"), text("vFieldDescribe"), text("vFieldChoices"));
        // A null bCanBeNull counts as true: a row that leaves the flag open does not make the
        // field required.
        const tarvix::dataset::Field& canBeNull = TDataEnvironment::FieldByName("bCanBeNull");
        return CreateEditorByType(text("vFieldName"), word, canBeNull.isNull() || canBeNull.asBoolean(), Parent,
            text("vDefaultValue"), choices);
    }
    // Without a row there is no vFieldName to use as hint, and the default, data type and null
    // flag keep the base's initial values.
    return CreateEditor(EditorPlanForColumn(Field.fieldName(), Field.dataType()), std::string(), Parent);
}

std::unique_ptr<TEditInterface> TEditorFactory::CreateEditorByType(const std::string& Name, const std::string& Word,
    bool CanBeNull, QWidget* Parent, const std::string& Default, const std::string& Choices)
{
    std::unique_ptr<TEditInterface> editor = CreateEditor(EditorPlanForWord(Word, Choices), Name, Parent);
    // Setting the default also shows it, so this comes after CreateEditor has given the editor its
    // items or display format.
    editor->SetDefaultValue(Default);
    editor->SetDataType(Word);
    editor->SetCanBeNull(CanBeNull);
    return editor;
}

std::unique_ptr<TEditInterface> TEditorFactory::CreateEditor(
    const TEditorPlan& Plan, const std::string& Hint, QWidget* Parent)
{
    std::unique_ptr<TEditInterface> editor;
    switch (Plan.Kind) {
    case TEditorKind::Editor:
        editor = std::make_unique<TInterfacedEditor>(Hint, Parent);
        break;
    case TEditorKind::Numeric:
        editor = std::make_unique<TInterfacedNumbericEdit>(Hint, Parent);
        break;
    case TEditorKind::Combobox: {
        auto combo = std::make_unique<TInterfacedCombobox>(Hint, Parent);
        combo->SetDropDownList(Plan.DropDownList);
        combo->SetItems(Plan.Items);
        editor = std::move(combo);
        break;
    }
    case TEditorKind::ButtonEdit: {
        auto lookup = std::make_unique<TInterfacedButtonEdit>(Hint, Parent);
        lookup->SetChoices(Plan.Dictionary);
        lookup->SetReadOnly(Plan.ReadOnly);
        editor = std::move(lookup);
        break;
    }
    case TEditorKind::ComboDict: {
        auto dict = std::make_unique<TInterfacedComboDict>(Hint, Parent);
        dict->SetChoices(Plan.Dictionary);
        editor = std::move(dict);
        break;
    }
    case TEditorKind::DateTime: {
        auto date = std::make_unique<TInterfacedDateTimeEdit>(Hint, Parent);
        date->SetTimeKind(Plan.TimeKind);
        date->SetEditorFormat(Plan.Format);
        editor = std::move(date);
        break;
    }
    case TEditorKind::CheckBox:
        editor = std::make_unique<TInterfacedCheckBox>(Hint, Parent);
        break;
    case TEditorKind::Memo: {
        auto memo = std::make_unique<TInterfacedMemo>(Hint, Parent);
        // UnknownWord is empty for "备注", so an ordinary memo gets no grey text; a word such as
        // "图片" shows "控件类型：'图片'".
        if (!Plan.UnknownWord.empty())
            memo->SetGreyText("控件类型：'" + Plan.UnknownWord + "'");
        editor = std::move(memo);
        break;
    }
    }
    // Empty for a plan made from a column's type, in which case GetControlType answers the class
    // name.
    editor->SetControlType(Plan.ControlType);
    return editor;
}
