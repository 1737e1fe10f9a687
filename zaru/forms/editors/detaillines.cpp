/*
 * Moves detail lines between a grid, a client dataset and an INI file, matching by column name; a
 * grid column without a field of its name is skipped both ways. Read fills the grid from the rows.
 * Save goes line by line, asks Blank whether the line holds data, and then edits, deletes or
 * appends one row. The file pair works on the grid alone, so loaded lines reach the dataset only
 * through a later Save.
 */
#include "zaru/forms/editors/detaillines.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/inifile.h"
#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

using tarvix::FieldType;
using tarvix::dataset::Field;

namespace {

std::string trimmedName(const TDetailCells& Grid, int Col)
{
    return std::string(tarvix::text::trimmed(Grid.ColName(Col)));
}

int column(const TDetailCells& Grid, const std::string& Name)
{
    if (Name.empty())
        return -1;
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (tarvix::text::sameText(trimmedName(Grid, c), Name))
            return c;
    return -1;
}

std::int64_t keyOf(const std::string& Cell)
{
    // Text that does not parse as an integer counts as 0, which Save treats as a line without a
    // key.
    return tarvix::text::tryParseInteger(tarvix::text::trimmed(Cell)).value_or(0);
}

bool isDate(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

} // namespace

void TDetailLines::Read(TClientDataSet& Rows, TDetailCells& Grid, const std::function<void(int Row)>& Other)
{
    Grid.SetRowCount(static_cast<int>(Rows.recordCount()) + 2);
    int row = 1;
    for (Rows.first(); !Rows.eof(); Rows.next(), ++row) {
        for (int c = 1; c < Grid.ColCount(); ++c) {
            const Field* field = Rows.findField(trimmedName(Grid, c));
            if (!field)
                continue;
            if (field->dataType() == FieldType::Boolean)
                Grid.SetCell(c, row, field->asBoolean() ? "是" : "");
            else
                Grid.SetCell(c, row, field->asString());
        }
        // Rows still stands on this record, so Other can read fields that the grid does not show.
        if (Other)
            Other(row);
    }
}

bool TDetailLines::Blank(const TDetailCells& Grid, int Row, const TKeys& Keys)
{
    // A required column that is named but absent from the grid gives -1 and falls through to the
    // test of all data cells.
    if (const int required = column(Grid, Keys.RequiredColumn); required >= 0)
        return tarvix::text::trimmed(Grid.Cell(required, Row)).empty();
    const int key = column(Grid, Keys.KeyField);
    for (int c = 1; c < Grid.ColCount(); ++c)
        if (c != key && !tarvix::text::trimmed(Grid.Cell(c, Row)).empty())
            return false;
    return true;
}

void TDetailLines::Save(TClientDataSet& Rows, const TDetailCells& Grid, const TKeys& Keys, std::int32_t MasterKey,
    const std::function<void(int Row)>& Other)
{
    const int keyColumn = column(Grid, Keys.KeyField);
    for (int r = 1; r < Grid.RowCount(); ++r) {
        const bool blank = Blank(Grid, r, Keys);
        const std::int64_t key = keyColumn >= 0 ? keyOf(Grid.Cell(keyColumn, r)) : 0;
        // locate moves the dataset to the row it finds; deleteRecord and edit then act on that
        // current row.
        if (key > 0 && Rows.locate(Keys.KeyField, tarvix::dataset::Variant(key))) {
            if (blank) {
                Rows.deleteRecord();
                continue;
            }
            Rows.edit();
        } else {
            if (blank)
                continue;
            Rows.append();
        }
        for (int c = 1; c < Grid.ColCount(); ++c) {
            if (c == keyColumn)
                continue;
            Field* field = Rows.findField(trimmedName(Grid, c));
            if (!field)
                continue;
            const std::string cell = Grid.Cell(c, r);
            if (field->dataType() == FieldType::Boolean)
                field->setAsBoolean(cell == "是");
            else if (isDate(field->dataType())) {
                // Clearing a date in the grid therefore keeps the date already stored in an edited
                // row.
                if (!cell.empty())
                    field->setAsString(cell);
            } else
                field->setAsString(cell);
        }
        if (Field* link = Rows.findField(Keys.LinkField))
            link->setAsInteger(MasterKey);
        if (Field* number = Rows.findField("iRowNo"))
            number->setAsInteger(r);
        // Runs before post, while the row is still open for changes, so Other can set further
        // fields.
        if (Other)
            Other(r);
        Rows.post();
    }
}

void TDetailLines::SaveToFile(const TDetailCells& Grid, const std::filesystem::path& File)
{
    std::error_code ignored;
    std::filesystem::remove(File, ignored);
    tarvix::text::IniFile ini;
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            ini.writeString("ROW" + std::to_string(r), Grid.ColName(c), Grid.Cell(c, r));
    ini.saveToFile(File);
}

void TDetailLines::LoadFromFile(TDetailCells& Grid, const std::filesystem::path& File)
{
    tarvix::text::IniFile ini;
    ini.loadFromFile(File);
    // Two sections give a row count of 3, the title row included; unlike Read, no spare line is
    // added.
    const int lines = static_cast<int>(ini.readSections().size());
    Grid.SetRowCount(lines + 1);
    for (int r = 1; r <= lines; ++r)
        for (int c = 0; c < Grid.ColCount(); ++c)
            Grid.SetCell(c, r, ini.readString("ROW" + std::to_string(r), Grid.ColName(c), ""));
}
