#pragma once

// The client files the database holds for download (Sys_ClientUpdate): a row whose file date
// differs from the one recorded in setup.ini [UpdateRecord] is fetched and put in place below
// the installation root.

#include <filesystem>
#include <string>
#include <vector>

class IConnection;
class TSetupInfo;

struct TClientFileUpdate {
  enum class TOutcome {
    Done,        // every changed file is in place
    ListFailed,  // the list could not be read: nothing was written
    FileFailed,  // a file could not be fetched or written: the files before it are in place
  };
  TOutcome Outcome = TOutcome::Done;
  std::string Message;
  std::vector<std::string> Written;  // the keys (vFilePath + "\" + vFileName) put in place
};

// The rows for everyone and for Department, in the order the database answers. Each changed
// file is downloaded whole and then renamed over the old one (whose permissions it keeps), so a
// failure leaves the old file as it was, and a library the client has loaded keeps running from
// its own copy; missing folders are made. A library named the Windows way ("Brellin.dll") is
// the one the client loads ("libBrellin.so"). A key that is absolute or holds ".." is refused
// like a file that cannot be written. The first failure ends the update without recording its
// row, so the next login tries it again.
TClientFileUpdate UpdateClientFiles(IConnection& Connection, TSetupInfo& Setup, const std::filesystem::path& Root,
                                    const std::string& Department);

// Where a row puts its file below the root; throws tarvix::text::PathError for a name that would
// leave it.
std::filesystem::path ClientFileTarget(const std::filesystem::path& Root, const std::string& FilePath,
                                       const std::string& FileName);
