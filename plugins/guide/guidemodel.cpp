/*
 * Turns Guide.ini and the user's data into the start page's content, read in one pass by the
 * constructor. [Pages] lists page names; each name is a section whose "Item." keys name tiles, and
 * each tile's caption is again a section with its details. Texts are kept as read, and
 * placeholders are filled in when Caption or GetNoticeSQL is called.
 */
#include "plugins/guide/guidemodel.h"

#include "platform/text/sqlquote.h"

#include <utility>

using tarvix::text::IniFile;

namespace {

// The search goes on behind the inserted text, so a value that itself contains From is not
// replaced again and the loop ends. From must not be empty.
std::string ReplacedAll(std::string Text, const std::string& From, const std::string& To)
{
    for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

int ImageIndex(const IniFile& Ini, const std::string& Section, const std::string& Key)
{
    const std::string value = Ini.readString(Section, Key, "");
    if (const auto index = tarvix::text::parseInteger(value))
        return *index;
    throw EGuideConvertError("'" + value + "'不是有效的整数（Guide.ini [" + Section + "] " + Key + "）");
}

std::vector<TGuideTile> ReadTiles(
    const IniFile& Ini, const std::string& PageName, const GuideModel::TRightsCheck& HasRight)
{
    std::vector<TGuideTile> tiles;
    for (const std::string& key : Ini.readSection(PageName)) {
        if (key.find("Item.") == std::string::npos)
            continue;
        TGuideTile tile;
        // "Item.Orders" gives the caption "Orders", which is also the section the tile's other
        // values are read from.
        tile.Caption = key.substr(5);
        tile.ImageIndex = ImageIndex(Ini, PageName, key);
        tile.FunctionName = Ini.readString(tile.Caption, "FunctionName", "");
        // A tile that names no function is open to everyone; one that does needs the check's
        // consent, and without a check it is disabled.
        tile.Enabled = tile.FunctionName.empty() || (HasRight && HasRight(tile.FunctionName));
        tile.Description = Ini.readString(tile.Caption, "Description", "");
        tile.Left = Ini.readInteger(tile.Caption, "Left", 0);
        tile.Top = Ini.readInteger(tile.Caption, "Top", 0);
        tile.URL = Ini.readString(tile.Caption, "URL", "");
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace

GuideModel::GuideModel(const IniFile& Ini, TGuideUser User, const TRightsCheck& HasRight)
    : FUser(std::move(User))
    , FCaption(Ini.readString("MAIN", "Caption", ""))
{
    for (const std::string& name : Ini.readSection("Pages")) {
        TGuidePage page;
        page.Name = name;
        page.ImageIndex = ImageIndex(Ini, "Pages", name);
        page.Description = Ini.readString(name, "Description", "");
        page.Department = Ini.readString(name, "Department", "");
        page.Group = Ini.readString(name, "Group", "");
        page.Caption = Ini.readString(name, "Caption", name);
        // Hidden pages are kept with their tiles, so an index into FPages stays the position in
        // [Pages].
        page.Visible = InUserGroup(page.Group, FUser.Group);
        page.Tiles = ReadTiles(Ini, name, HasRight);
        FPages.push_back(std::move(page));
    }
    for (int list = 0; list < 2; ++list) {
        FNoticeCaption[list] = Ini.readString("Notice", "Caption" + std::to_string(list + 1), "");
        FNoticeSQL[list] = Ini.readString("Notice", "SQL" + std::to_string(list + 1), "");
    }
}

std::string GuideModel::Caption() const
{
    return ReplacedAll(FCaption, "[%User%]", FUser.UserName);
}

int GuideModel::StartPage() const
{
    const auto start = [this](bool VisibleOnly) {
        int last = -1;
        for (int i = 0; i < static_cast<int>(FPages.size()); ++i) {
            const TGuidePage& page = FPages[static_cast<std::size_t>(i)];
            if (VisibleOnly && !page.Visible)
                continue;
            // An empty department is ruled out first, because find would report it in the very
            // first page.
            if (!FUser.Department.empty() && page.Department.find(FUser.Department) != std::string::npos)
                return i;
            last = i;
        }
        return last;
    };
    const int visible = start(true);
    return visible >= 0 ? visible : start(false);
}

std::string GuideModel::NoticeCaption(int List) const
{
    // Lists count from 1, the arrays from 0.
    return List == 1 || List == 2 ? FNoticeCaption[List - 1] : std::string();
}

std::string GuideModel::GetNoticeSQL(int List) const
{
    if (List != 1 && List != 2)
        return {};
    using tarvix::text::quotesDoubled;
    std::string sql = ReplacedAll(FNoticeSQL[List - 1], "[%User%]", quotesDoubled(FUser.UserName));
    sql = ReplacedAll(std::move(sql), "[%Group%]", quotesDoubled(FUser.Group));
    return ReplacedAll(std::move(sql), "[%Department%]", quotesDoubled(FUser.Department));
}

bool GuideModel::InUserGroup(const std::string& Group, const std::string& UserGroup)
{
    // Group "0103" against the user text "0203": "01" is not found, "03" is, so the page shows.
    for (std::size_t at = 0; at < Group.size(); at += 2)
        if (UserGroup.find(Group.substr(at, 2)) != std::string::npos)
            return true;
    return false;
}

bool GuideModel::IsAppLink(const std::string& URL)
{
    return URL.rfind("app://", 0) == 0;
}
