#pragma once

#include "database/procedurecommon.h"

#include <filesystem>
#include <string_view>

namespace tarvix::database {

// The procedures that navigation pages name in sys_nav: names are data, so each is a text file
// <folder>/<name>.sql (the name matched without regard to case) holding one SELECT in the
// system's T-SQL, with @user (user code), @name (user name) and @vDep (department) bound from the
// call's arguments. The file is read on every call, so an edit takes effect at once.
class NavProcedureFolder {
public:
    explicit NavProcedureFolder(std::filesystem::path folder);

    // A body for that name. Calling it fails with a Chinese message when the name holds anything
    // but letters, digits and '_' (it must not reach outside the folder), when no file has the
    // name, or when the file holds anything but one SELECT.
    tarvix::db::ProcedureBody resolve(std::string_view name) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace tarvix::database
