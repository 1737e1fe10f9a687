#pragma once

// What a generic window reads from its function's row of Sys_Functions, and the cached queries
// behind it: the row under "Obj." + function name, the field checks under "Chk." + receipt type +
// "." + table (or "Chk." + table for every receipt type of the table). Missing rows, fields or
// caches read as empty, so a function without metadata opens with nothing configured.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QString>

#include <string>

class ZARU_EXPORT TFunctionMeta {
public:
    std::string FunctionName;
    std::string TableName; // vTableName
    std::string KeyField; // vCodeField
    std::string ValueField; // vValueField
    std::string ReceiptLink; // vReceiptLink
    std::string OrderField; // vOrderField
    std::string OrderType; // vOrderType
    std::string Webpage; // vWebpage
    bool ActionRight = false; // bActionRight; false without a function name

    // The row's values at the dataset's current record; all empty without a dataset or record.
    static TFunctionMeta FromRow(const std::string& FunctionName, TDataSet* Row);
    // The cached row of the function (TGlobal's dictionary datasets), and its values.
    static TDataSet* LoadRow(const std::string& FunctionName);
    static TFunctionMeta Load(const std::string& FunctionName) { return FromRow(FunctionName, LoadRow(FunctionName)); }

    static QString ObjKey(const std::string& FunctionName);
    static std::string ObjSQL(const std::string& FunctionName);
    // The field checks of one receipt type on a table.
    static QString ChkKey(const std::string& ReceiptType, const std::string& TableName);
    static std::string ChkSQL(const std::string& ReceiptType, const std::string& TableName);
    static TDataSet* LoadCheckRows(const std::string& ReceiptType, const std::string& TableName);
    // The field checks of every receipt type on a table.
    static QString TableChkKey(const std::string& TableName);
    static std::string TableChkSQL(const std::string& TableName);
    static TDataSet* LoadTableCheckRows(const std::string& TableName);
};
