#pragma once

// The related-item configuration of a centre window: fetches the configuration text the server
// keeps under a name and registers its sections as related items, skipping sections named like
// a file (".ini") and those whose function right (a name with a point) the user lacks.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/centre/contactitem.h"

#include <memory>
#include <string>

class IConnection;
class IServicesInterface;

class ZARU_EXPORT TListConfig {
public:
    TListConfig(IConnection* Connection, IServicesInterface* Services);

    // The items of the named text; none for a missing or empty one.
    void InitRalatedItems(const std::string& Name);
    // The same from the text itself.
    void RegisterText(const std::string& Text);
    void SetMainTableName(const std::string& Value) { FMainTableName = Value; }
    const std::string& MainTableName() const { return FMainTableName; }
    // The section of the local settings file that holds the detail-grid widths.
    void SetMainIniName(const std::string& Value) { FMainIniName = Value; }
    TContactItems& ContactItems() { return FContactItems; }

private:
    IConnection* FConnection;
    IServicesInterface* FServices;
    TContactItems FContactItems;
    std::string FMainTableName;
    std::string FMainIniName;
};
