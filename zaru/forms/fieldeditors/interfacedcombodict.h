#pragma once

// The drop-down dictionary member of the interfaced field editors ("COMBO_" + name): its items are
// "code|value" of every row of a dictionary table or select statement, loaded when the connection
// is set; the properties CODE and VALUE read and choose an item by either part.

#include "zaru/forms/fieldeditors/interfacededitors.h"

#include <string>
#include <vector>

class ZARU_EXPORT TInterfacedComboDict : public TInterfacedCombobox {
public:
    TInterfacedComboDict(const std::string& HintText, QWidget* Parent);

    // Stores the connection and loads the items.
    void SetConnection(IConnection* Connection) override;
    // "CODE" and "VALUE" (any letter case); another name raises "不存在的属性" + Name.
    std::string GetProperty(const std::string& Name) override;
    void SetProperty(const std::string& Name, const std::string& Value) override;
    std::string GetValueChoices() override { return FChoices; }
    std::string GetVMatchDictionary() override { return FDictionary; }
    std::string GetIDField() override { return FCodeField; }
    std::string GetDescribeField() override { return FValueField; }
    // The maps added, each "property|field"; an index past the last raises
    // "不存在的FieldMapID" + Index.
    std::int32_t GetFmCount() override;
    std::string GetFieldMapProperty(std::int32_t Index) override;
    std::string GetFieldMapField(std::int32_t Index) override;
    void AddFieldMap(const std::string& Property, const std::string& Field) override;

    // Its dictionary choices text: the dictionary, its code field and its value field.
    void SetChoices(const std::string& Choices);
    const std::string& Dictionary() const { return FDictionary; }
    const std::string& CodeField() const { return FCodeField; }
    const std::string& ValueField() const { return FValueField; }
    void LoadItems();

private:
    const std::string& FieldMap(std::int32_t Index) const;

    std::string FChoices;
    std::string FDictionary;
    std::string FCodeField;
    std::string FValueField;
    std::vector<std::string> FFieldMaps;
};
