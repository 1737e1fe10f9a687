/*
 * Brings the client's files up to date from the rows of Sys_ClientUpdate. Each row is keyed by
 * folder and name, and its date is held against the one Setup keeps under that key; on a
 * difference the content goes from the database into a memory stream, then to disk, and the new
 * date is recorded last. Exceptions from the query or from a row's download become an Outcome and
 * a Message, so the caller has to look at the result.
 */
#include "client/clientfileupdate.h"

#include "client/setupinfo.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/pathresolver.h"
#include "platform/text/sqlquote.h"
#include "platform/text/streamstrings.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <algorithm>
#include <memory>

namespace fs = std::filesystem;

fs::path ClientFileTarget(const fs::path& Root, const std::string& FilePath, const std::string& FileName) {
  // Without a folder the key is "\name", meant for the root itself.
  std::string name = FilePath.empty() ? FileName : FilePath + "/" + FileName;
  // Folders in rows may use backslashes: "plug\sub" with "a.dll" is joined as "plug\sub/a.dll" and
  // becomes "plug/sub/a.dll" before the library name is mapped.
  std::replace(name.begin(), name.end(), '\\', '/');
  return tarvix::text::PathResolver(Root).resolve(SharedLibraryFileFor(name));
}

TClientFileUpdate UpdateClientFiles(IConnection& Connection, TSetupInfo& Setup, const fs::path& Root,
                                    const std::string& Department) {
  TClientFileUpdate result;
  std::unique_ptr<TClientDataSet> rows;
  try {
    rows = Connection.OpenQuery(
        " SELECT  iNo, vFilePath, vFileName, vVersion, dFileDate FROM Sys_ClientUpdate  WHERE vDepartment IS NULL OR "
        "vDepartment = '' OR vDepartment=" +
        tarvix::text::quoted(Department));
  } catch (const std::exception& e) {
    result.Outcome = TClientFileUpdate::TOutcome::ListFailed;
    result.Message = e.what();
    return result;
  }
  for (rows->first(); !rows->eof(); rows->next()) {
    const std::string path = rows->fieldByName("vFilePath").asString();
    const std::string file = rows->fieldByName("vFileName").asString();
    const std::string key = path + "\\" + file;
    const std::string date = rows->fieldByName("dFileDate").asString();
    // The dates are compared as text and only for equality, so a row set back to an earlier date
    // is downloaded too.
    if (Setup.UpdateRecord(key) == date) continue;
    try {
      const fs::path target = ClientFileTarget(Root, path, file);
      tarvix::text::ByteStream content;
      Connection.LoadStreamComm("Sys_ClientUpdate", "imgFile", "iNo=" + rows->fieldByName("iNo").asString(), content);
      fs::create_directories(target.parent_path());
      tarvix::text::writeFileReplacing(target, content.bytes());
      // Recorded only after the write succeeded; recorded earlier, a failed write would make the
      // next run skip the row.
      Setup.SetUpdateRecord(key, date);
      result.Written.push_back(key);
    } catch (const std::exception& e) {
      result.Outcome = TClientFileUpdate::TOutcome::FileFailed;
      result.Message = e.what();
      return result;
    }
  }
  return result;
}
