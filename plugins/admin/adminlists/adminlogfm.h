#pragma once

// What the administration's two log lists share: the plug-in's connection and services, and a
// list of a fixed table without record links or detail area.

#include "zaru/forms/list/wlistfm.h"

class TAdminLogFm : public TWListFm {
    Q_OBJECT

public:
    explicit TAdminLogFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;

protected:
    // The function's metadata read, then the table and key set: new, edit, detail and delete
    // open nothing.
    void InitLogData(const char* Function, const char* Table);
};
