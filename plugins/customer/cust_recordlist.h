#pragma once

// The list of all follow-up records; a record opens in the follow-up editor with its party.

#include "zaru/forms/list/wlistfm.h"

class TCust_RecordListFm : public TWListFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCust_RecordListFm(QWidget* Parent = nullptr);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    void InitData() override;
    void KVBDBGridListDblClick() override;
    void BtnDetailClick() override;

private:
    // The record and its party, for the follow-up editor.
    void OpenRecord();
};
