#pragma once

// What the start page shows, read from the server's Guide.ini for one user: the title, the pages
// of task tiles the user's roles allow with the page to start on, the tiles' enabled state, and
// the two notice queries. No widgets: the window only lays this out.

#include "platform/text/inifile.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The user the page is built for, as the login stored it.
struct TGuideUser {
    std::string UserName;
    std::string Group; // role codes run together, two characters each
    std::string Department; // the department's name
};

struct TGuideTile {
    std::string Caption;
    int ImageIndex = 0;
    std::string FunctionName; // empty: no right needed
    std::string Description;
    int Left = 0;
    int Top = 0;
    std::string URL;
    bool Enabled = true;
};

struct TGuidePage {
    std::string Name;
    int ImageIndex = 0;
    std::string Description;
    std::string Department;
    std::string Group;
    std::string Caption; // the page's heading
    bool Visible = false;
    std::vector<TGuideTile> Tiles;
};

// An image index that is no integer: the page is not built at all.
class EGuideConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GuideModel {
public:
    using TRightsCheck = std::function<bool(const std::string& FunctionName)>;

    // Reads every page and tile at once; throws EGuideConvertError naming the section and key of
    // the first image index that is no integer.
    GuideModel(const tarvix::text::IniFile& Ini, TGuideUser User, const TRightsCheck& HasRight);

    // [MAIN] Caption with the user's name for every "[%User%]".
    std::string Caption() const;
    // In the order of [Pages].
    const std::vector<TGuidePage>& Pages() const { return FPages; }
    // The first visible page whose Department text holds the user's department, else the last
    // visible page. A user shown no page starts the same way among all pages, hidden ones too (its
    // tiles still within the user's rights); -1 only without pages.
    int StartPage() const;

    // [Notice] Caption1 / Caption2 of list 1 or 2.
    std::string NoticeCaption(int List) const;
    // [Notice] SQL1 / SQL2 of list 1 or 2 with the user's name, role codes and department for "[%User%]",
    // "[%Group%]" and "[%Department%]", quotes doubled as the placeholders stand in text literals.
    std::string GetNoticeSQL(int List) const;

    // A page's Group against the user's role text: true when one of its two-character codes
    // occurs in it; an empty Group hides the page.
    static bool InUserGroup(const std::string& Group, const std::string& UserGroup);
    // Tiles and notices follow only links into the function registry.
    static bool IsAppLink(const std::string& URL);

private:
    TGuideUser FUser;
    std::string FCaption;
    std::vector<TGuidePage> FPages;
    std::string FNoticeCaption[2];
    std::string FNoticeSQL[2];
};
