/*
 * Builds the cache key and the query text for a function's row and for its field checks, and
 * copies the row into a plain struct. Load chains LoadRow and FromRow; each loader hands a key and
 * its matching SQL to the dictionary datasets of TGlobal. The key and the query must vary by the
 * same arguments, or one cached result would answer for another.
 */
#include "zaru/forms/common/functionmeta.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/global.h"

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

namespace {

// Reads one field of the current record without moving the cursor; a missing dataset, record or
// column gives an empty text.
std::string text(TDataSet* row, const char* name)
{
    if (!row || !row->active() || row->isEmpty())
        return {};
    const tarvix::dataset::Field* field = row->findField(name);
    return field ? field->asString() : std::string();
}

} // namespace

TFunctionMeta TFunctionMeta::FromRow(const std::string& FunctionName, TDataSet* Row)
{
    TFunctionMeta meta;
    meta.FunctionName = FunctionName;
    meta.TableName = text(Row, "vTableName");
    meta.KeyField = text(Row, "vCodeField");
    meta.ValueField = text(Row, "vValueField");
    meta.ReceiptLink = text(Row, "vReceiptLink");
    meta.OrderField = text(Row, "vOrderField");
    meta.OrderType = text(Row, "vOrderType");
    meta.Webpage = text(Row, "vWebpage");
    // The flag stays false unless there is a function name, a record and the column, so a window
    // without metadata does not start hiding buttons by rights.
    if (!FunctionName.empty() && Row && Row->active() && !Row->isEmpty())
        if (const tarvix::dataset::Field* field = Row->findField("bActionRight"))
            meta.ActionRight = field->asBoolean();
    return meta;
}

TDataSet* TFunctionMeta::LoadRow(const std::string& FunctionName)
{
    return TGlobal::GetInstance()->GetDictDataset(ObjKey(FunctionName), ObjSQL(FunctionName));
}

QString TFunctionMeta::ObjKey(const std::string& FunctionName)
{
    return QString::fromStdString("Obj." + FunctionName);
}

std::string TFunctionMeta::ObjSQL(const std::string& FunctionName)
{
    // quoted supplies the surrounding quotes itself, whereas quotesDoubled in ChkSQL needs them
    // written around it.
    return " Select * From Sys_Functions where vFunctionName = " + quoted(FunctionName);
}

QString TFunctionMeta::ChkKey(const std::string& ReceiptType, const std::string& TableName)
{
    return QString::fromStdString("Chk." + ReceiptType + "." + TableName);
}

std::string TFunctionMeta::ChkSQL(const std::string& ReceiptType, const std::string& TableName)
{
    return " Select * from Sys_CheckInput where vReceiptType='" + quotesDoubled(ReceiptType) + "' and vTableName='"
        + quotesDoubled(TableName) + "'";
}

TDataSet* TFunctionMeta::LoadCheckRows(const std::string& ReceiptType, const std::string& TableName)
{
    return TGlobal::GetInstance()->GetDictDataset(ChkKey(ReceiptType, TableName), ChkSQL(ReceiptType, TableName));
}

// Leaves the receipt type out of both key and query, so these rows are cached apart from those of
// a single receipt type.
QString TFunctionMeta::TableChkKey(const std::string& TableName)
{
    return QString::fromStdString("Chk." + TableName);
}

std::string TFunctionMeta::TableChkSQL(const std::string& TableName)
{
    return " Select * from Sys_CheckInput where vTableName=" + quoted(TableName);
}

TDataSet* TFunctionMeta::LoadTableCheckRows(const std::string& TableName)
{
    return TGlobal::GetInstance()->GetDictDataset(TableChkKey(TableName), TableChkSQL(TableName));
}
