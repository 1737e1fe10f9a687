#pragma once

// The byte stream a bookmark (saved search) keeps in Sys_FileBase.imgFileData. Little-endian:
//   version      1 byte   3 when written
//   raw flag     1 byte   only from version 2: non-zero = one raw SQL text follows
//   join flag    1 byte   only from version 3: 1 = AND, 0 = OR; older streams join with AND
//   raw SQL      string   only with the raw flag
//   count        Int32    otherwise: the number of conditions
//   conditions   3 strings each: its SQL, its field caption, its display text
// A string is an Int32 byte count and that many GBK bytes. A damaged count or length raises the
// stream error and allocates nothing for it.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <string>
#include <vector>

struct TBookmarkCondition {
    std::string SQL;
    std::string Caption; // the field's caption
    std::string Display; // caption, blank, operator, blank, value
    friend bool operator==(const TBookmarkCondition&, const TBookmarkCondition&) = default;
};

struct TBookmark {
    bool Raw = false;
    bool JoinAnd = true;
    std::string RawSQL;
    std::vector<TBookmarkCondition> Conditions;
};

class ZARU_EXPORT TBookmarkStream {
public:
    TBookmarkStream() = delete;

    // Version 3, not raw, the join flag and the conditions, written at the stream's position.
    static void Save(TStream& Stream, bool JoinAnd, const std::vector<TBookmarkCondition>& Conditions);
    // From the beginning of the stream. A raw stream answers Raw with its SQL.
    static TBookmark Load(TStream& Stream);
    // A raw bookmark: bytes 3, 1, 1, then the SQL text as one string.
    static void SaveSQLToStream(TStream& Stream, const std::string& SQL);
    // The condition text of a bookmark: the raw SQL, or the conditions in stored order, the first
    // after " and (", the others after " And " (AND) or " OR " (OR), closed by " )"; empty for
    // none.
    static std::string LoadSQLFromStream(TStream& Stream, bool& IsRaw);
};
