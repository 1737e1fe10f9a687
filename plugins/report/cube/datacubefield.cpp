#include "plugins/report/cube/datacubefield.h"

#include <cctype>

namespace {

// The first two bytes upper-cased (ASCII); the prefixes tested are ASCII.
std::string Prefix(const std::string& Name)
{
    std::string prefix = Name.substr(0, 2);
    for (char& c : prefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return prefix;
}

} // namespace

TDataCubeField TDataCubeField::CreateFromField(const TViewColumn& Column, const TCaptionLookup& Captions)
{
    TDataCubeField field;
    field.FieldName = Column.Name;
    field.Caption = Column.Name.size() > 1 && Column.Name[1] == '_' ? Column.Name.substr(2) : Column.Name;
    if (!field.Caption.empty() && static_cast<unsigned char>(field.Caption[0]) < 127 && Captions) {
        // A column the dictionary does not know keeps the title it has.
        const std::string caption = Captions(Column.Name);
        if (caption != Column.Name)
            field.Caption = caption;
    }
    field.DataType = CodeOfFieldType(Column.Type);
    const std::string prefix = Prefix(Column.Name);
    field.LinkedRS = Column.Name == "客户编号" || prefix == "U_" ? "客户" : "";
    field.ShowInStatistics = prefix != "R_";
    field.ShowInDetail = prefix != "C_";
    return field;
}
