/*
 * Fills a combo box with "code|value" items from a dictionary query and lets the host read or
 * choose an item by either part. SetChoices names the dictionary and its two fields but loads
 * nothing, so it has to come before SetConnection, which runs the query. Field maps are kept apart
 * from the items, as "property|field" strings in the order they were added.
 */
#include "zaru/forms/fieldeditors/interfacedcombodict.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/textcompare.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/fieldeditors/editorplan.h"

#include <QComboBox>

#include <memory>
#include <stdexcept>

TInterfacedComboDict::TInterfacedComboDict(const std::string& HintText, QWidget* Parent)
    : TInterfacedCombobox("TInterfacedComboDict", HintText, Parent)
{
    SetDropDownList(true);
}

void TInterfacedComboDict::SetChoices(const std::string& Choices)
{
    FChoices = Choices;
    const TDictionaryChoices parsed = ParseDictionaryChoices(Choices);
    FDictionary = parsed.Dictionary;
    FCodeField = parsed.FirstField;
    FValueField = parsed.SecondField;
}

void TInterfacedComboDict::SetConnection(IConnection* Connection)
{
    // The base stores the connection first because LoadItems reads it from FConnection.
    TEditInterface::SetConnection(Connection);
    LoadItems();
}

void TInterfacedComboDict::LoadItems()
{
    // With no connection or no dictionary the present items stay as they are.
    if (!FConnection || FDictionary.empty())
        return;
    std::unique_ptr<TClientDataSet> rows(FConnection->NewClientDataSet(nullptr));
    FConnection->RefreshQuery(rows.get(), DictionaryQuery(FDictionary));
    // Taken after the query has supplied the fields; the references follow the cursor, so each
    // pass of the loop reads the current row.
    const tarvix::dataset::Field& code = rows->fieldByName(FCodeField);
    const tarvix::dataset::Field& value = rows->fieldByName(FValueField);
    std::vector<std::string> items;
    for (rows->first(); !rows->eof(); rows->next())
        items.push_back(code.asString() + "|" + value.asString());
    SetItems(items);
}

std::string TInterfacedComboDict::GetProperty(const std::string& Name)
{
    // With "01|Sales" as the value, CODE answers "01" and VALUE answers "Sales".
    if (tarvix::text::sameText(Name, "CODE"))
        return DictItemCode(GetValue());
    if (tarvix::text::sameText(Name, "VALUE"))
        return DictItemValue(GetValue());
    throw std::runtime_error("不存在的属性" + Name);
}

void TInterfacedComboDict::SetProperty(const std::string& Name, const std::string& Value)
{
    // When no item matches, the index is -1, which leaves the combo box with nothing selected.
    if (tarvix::text::sameText(Name, "CODE"))
        FCombo->setCurrentIndex(FindDictItemByCode(Items(), Value));
    else if (tarvix::text::sameText(Name, "VALUE"))
        FCombo->setCurrentIndex(FindDictItemByValue(Items(), Value));
    else
        throw std::runtime_error("不存在的属性" + Name);
}

std::int32_t TInterfacedComboDict::GetFmCount()
{
    return static_cast<std::int32_t>(FFieldMaps.size());
}

const std::string& TInterfacedComboDict::FieldMap(std::int32_t Index) const
{
    // The negative test must precede the cast, which would turn -1 into a huge unsigned number.
    // The reference returned holds only until the next AddFieldMap, as the vector may move its
    // strings.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FFieldMaps.size())
        throw std::runtime_error("不存在的FieldMapID" + std::to_string(Index));
    return FFieldMaps[static_cast<std::size_t>(Index)];
}

std::string TInterfacedComboDict::GetFieldMapProperty(std::int32_t Index)
{
    const std::string& map = FieldMap(Index);
    return map.substr(0, map.find('|'));
}

std::string TInterfacedComboDict::GetFieldMapField(std::int32_t Index)
{
    const std::string& map = FieldMap(Index);
    const std::size_t bar = map.find('|');
    return bar == std::string::npos ? std::string() : map.substr(bar + 1);
}

void TInterfacedComboDict::AddFieldMap(const std::string& Property, const std::string& Field)
{
    // Repeated maps are kept, and the getters split at the first bar, so Property must not contain
    // one.
    FFieldMaps.push_back(Property + "|" + Field);
}
