#pragma once

// Report definitions in the database's file store: one Sys_FileBase row per report, addressed
// by vFileName + vExt with vExt ".rpt"; the definition stream in imgFileData, the relation text
// in vDescription, the rights in the row's data-right columns.

#include <stdexcept>
#include <string>
#include <vector>

class IConnection;
class TDataCube;

// A report name the store refuses: empty, taken already, or holding a character that would cut
// the links and statements that carry it. The text is the message for the user.
class EReportNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of the report list.
struct TReportRow {
    std::string FileName; // the name, "\" separating folders
    std::string Description; // the relation text
};

class ReportStore {
public:
    static constexpr const char* kExt = ".rpt";

    explicit ReportStore(IConnection* Connection);

    // The reports the user may see: his own, shared ones and those naming him, by name.
    static std::string ListSQL(const std::string& UserName);
    std::vector<TReportRow> List(const std::string& UserName) const;

    bool Exists(const std::string& Name) const;
    // Saves the cube with the relation text as description. A new report is saved under the
    // trimmed name, which CheckName must accept; it gets its row first (owned by UserName) and is
    // refused when the name is taken; should the definition or the rights then fail to be
    // written, the new row is deleted again. An edit writes the stored report of that very name.
    void Save(const TDataCube& Cube, const std::string& Name, bool IsNew, const std::string& UserName,
        const std::string& RelationText);
    // Loads the definition stored under the name into the cube; the owner is answered.
    std::string Open(TDataCube& Cube, const std::string& Name);
    // Renames keeping the extension; a name taken already is refused and nothing changes.
    void Rename(const std::string& OldName, const std::string& NewName);
    void Delete(const std::string& Name);
    std::string Owner(const std::string& Name) const;

    // The report name of a stored key: its final ".rpt" (any case) removed, so a name the user
    // ended in ".rpt" himself keeps it.
    static std::string WithoutExt(std::string Name);
    // Throws EReportNameError for an empty name, one holding "/", "&" or ",", and one with a part
    // (between "\") that starts with a blank or a point.
    static void CheckName(const std::string& Name);

private:
    static std::string Key(const std::string& Name) { return Name + kExt; }
    IConnection* FConnection;
};
