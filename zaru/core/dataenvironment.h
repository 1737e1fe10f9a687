#pragma once

// The field dictionary: the client's read-only copy of Sys_TableDictionary (caption and
// visibility of every field of the business tables), kept in the local file "REDav\FldAttr.xml"
// below the installation root so captions need no server. The file is downloaded when it is
// missing and otherwise not refreshed; deleting it makes the next start download it again.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class IConnection;

namespace tarvix::dataset {
class Field;
}

class ZARU_EXPORT TDataEnvironment {
 public:
  // The singleton, loaded on the first call: the local file is read, and downloaded through the
  // user context's connection first when it is missing or cannot be read. Connection is not used.
  static TDataEnvironment* GetInstance(IConnection* Connection = nullptr);
  static void ReleaseInstance();
  // sParDir + "REDav\FldAttr.xml", its folders found without regard to letter case.
  static std::filesystem::path LocalFileName();

  // The caption of a field (the first row of that field name in file order, letter case
  // ignored): "NotVisible" when the row hides it, its caption when it has one, else FieldName.
  // A field without a row answers FieldName.
  std::string GetTitleCaption(std::string_view FieldName) const;
  // A row with that table and field exists (letter case ignored); the dictionary dataset is left
  // on it, so FieldByName then reads its columns.
  static bool FieldExists(const std::string& TableName, const std::string& FieldName);
  // The column of that name of the dictionary dataset, at its current row.
  static tarvix::dataset::Field& FieldByName(const std::string& FieldName);
  // Puts values this client has just stored in Sys_TableDictionary into the row of that table and
  // field (when there is one), here and in the local file, so its windows show them at once.
  // Columns the copy does not hold are skipped. Nothing else is refreshed.
  static void KeepFieldValues(const std::string& TableName, const std::string& FieldName,
                              const std::vector<std::pair<std::string, std::int32_t>>& Values);

  ~TDataEnvironment();

 private:
  TDataEnvironment();
  void Load(const std::filesystem::path& file);
  void BuildIndex();

  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };
  struct Caption {
    std::string Text;  // empty: the field's own name
    bool Visible = false;
  };

  std::unique_ptr<TClientDataSet> dataset_;
  // By field name, the first row's caption; by "table\tfield", the record number.
  std::unordered_map<std::string, Caption, FoldedHash, FoldedEqual> captions_;
  std::unordered_map<std::string, int, FoldedHash, FoldedEqual> rows_;
};
