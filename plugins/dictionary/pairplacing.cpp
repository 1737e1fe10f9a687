/*
 * Reads stored places and titles from the field dictionary, finds pairs by column and sizes the
 * canvas around them.
 */
#include "plugins/dictionary/pairplacing.h"

#include "platform/text/textcompare.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/forms/fieldeditors/editinterface.h"

#include <QLabel>
#include <QWidget>

namespace {

int storedInteger(const char* Name)
{
    const tarvix::dataset::Field& field = TDataEnvironment::FieldByName(Name);
    return field.isNull() ? 0 : field.asInteger();
}

} // namespace

TPairPlace StoredPlace(const std::string& TableName, const std::string& FieldName)
{
    // This lookup also selects the row that the storedInteger calls read, so it must come before
    // them.
    if (!TDataEnvironment::FieldExists(TableName, FieldName))
        return {};
    return {storedInteger("iLabelLeft"), storedInteger("iLabelTop"), storedInteger("iLabelWidth"),
        storedInteger("iLabelHeight"), storedInteger("iEditLeft"), storedInteger("iEditTop"),
        storedInteger("iEditWidth"), storedInteger("iEditHeight")};
}

std::string ShownTitle(const std::string& FieldName)
{
    const std::string title = TDataEnvironment::GetInstance()->GetTitleCaption(FieldName);
    // The marker would make no sense as a label, so the field's own name stands in.
    return title == "NotVisible" ? FieldName : title;
}

void FitCanvasToPairs(QWidget* Canvas, const TPairList& Pairs)
{
    // A null rectangle adds nothing to a union. QRect::right() is left + width - 1: an editor at
    // 80, 200 wide, ends at 279 and gives a canvas 289 wide. Without pairs the result is 9 by 9.
    QRect bounds;
    for (const auto& [name, pair] : Pairs)
        bounds = bounds.united(pair->GetLabel()->geometry()).united(pair->GetControl()->geometry());
    // A small margin: a page box as high as its pairs need shows them without a scroll bar.
    Canvas->resize(bounds.right() + 10, bounds.bottom() + 10);
}

TEditInterface* FindPair(const TPairList& Pairs, const std::string& ColumnName)
{
    for (const auto& [name, pair] : Pairs)
        if (tarvix::text::sameText(name, ColumnName))
            return pair.get();
    return nullptr;
}
