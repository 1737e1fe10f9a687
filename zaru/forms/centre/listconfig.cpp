/*
 * Fetches a centre's configuration text over the connection, splits it into sections and registers
 * those that pass the filters as related items. The main ini name goes along with each section, so
 * it must be set before the items are registered.
 */
#include "zaru/forms/centre/listconfig.h"

#include "platform/text/inifile.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"

TListConfig::TListConfig(IConnection* Connection, IServicesInterface* Services)
    : FConnection(Connection)
    , FServices(Services)
    , FContactItems(Services, Connection)
{ }

void TListConfig::InitRalatedItems(const std::string& Name)
{
    // Clearing before the fetch leaves no old items behind if the fetch throws.
    FContactItems.Clear();
    std::string text;
    FConnection->GetIniText(Name, text);
    RegisterText(text);
}

void TListConfig::RegisterText(const std::string& Text)
{
    FContactItems.Clear();
    if (Text.empty())
        return;
    tarvix::text::IniFile ini;
    ini.setText(Text);
    for (const std::string& section : ini.readSections()) {
        // Only the copy is lowered, so "说明.INI" is skipped too while reads keep the section's own
        // spelling.
        std::string lower = section;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (lower.find(".ini") != std::string::npos)
            continue;
        // A right without a point, such as "随便", is not checked.
        const std::string right = ini.readString(section, "FunctionName", "");
        if (right.find('.') != std::string::npos && !FServices->CheckFunctionName(right.c_str()))
            continue;
        FContactItems.RegisterItem(ini, FMainIniName, section);
    }
}
