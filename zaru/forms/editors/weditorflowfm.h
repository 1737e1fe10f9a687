#pragma once

// The record editor for documents that are approved, in one of two modes chosen per function by
// bIsWorkFlow: simple (approve, "审核", or withdraw, "消审", in one step; an approved document is
// locked), or workflow (a route of named steps attached to every new document; each step's user
// signs in the sign dialog, and the next user is messaged). It also lists the document's
// attachments and hands adding, opening and deleting them to the document function.
//
// Deliberate differences from the editor this one follows:
// - The route is written by the table's own key field, its text quoted; a failure after the
//   save leaves the window in browse state and names the error.
// - A step naming several users is signed by any of them and the route goes on (signroute.h);
//   every user of the next step is messaged.
// - The origin type of a flow link is known before the new button's add check runs.
// - A sign the server does not confirm is reported as failed.

#include "zaru/forms/editor/weditorfm.h"

#include "platform/dataset/datalink.h"

class TKVBDBGrid;

class ZARU_EXPORT TWEditorFlowFm : public TWEditorFm {
    Q_OBJECT

public:
    explicit TWEditorFlowFm(QWidget* Parent = nullptr);
    ~TWEditorFlowFm() override;

    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // ---- fields
    bool IsWorkFlow = false;
    std::string SignWord = "审核";
    std::string UnSignWord = "消审";
    std::unique_ptr<TClientDataSet> FlowSetupRows, SignRecordRows, AttachmentRows;
    std::string OriginType;
    std::int32_t AttachmentKey = 0;

    // ---- overridden steps
    void InitTBField() override;
    void InitPageData() override;
    void ControlEditState(bool Browse) override;
    bool CheckCanAdd() override;
    bool CheckCanEdit() override;
    bool CheckCanDelete() override;
    void DoCustomSave() override;
    bool ReadMasterData() override;
    // ---- added after the base editor's
    virtual void DoSign(const std::string& Caption, const std::string& State, const std::string& StateField,
        const std::string& SignerField, const std::string& DateField);
    virtual void DoSignOther(const std::string& State);

    std::string GetWFCode(const std::string& Name);
    void BtnSignClick();
    void BtnUnSignClick();
    void NAddClick();
    void NDeleteClick();
    void KVBDBGridFTPDblClick();
    // The attachment function's link for Action ("Insert", "Delete", "OPEN").
    std::string AttachmentLink(const std::string& Action, std::int32_t Attachment) const;

    // ---- components
    QWidget* TabSheetFTP;
    TKVBDBGrid* KVBDBGridFTP;
    tarvix::dataset::DataSource DataSourceFTP;
    QToolButton *BtnFTP, *BtnSign, *BtnUnSign;
    QMenu* pmFTP;
    QAction *NAdd, *NDelete;

protected:
    void FormClose() override;
    // The column's text in the current row; empty without rows or without the column.
    static std::string FieldText(TDataSet* Rows, const char* Name);
    bool HasSignState() const;
    std::string SignState() const;
    void ReadAttachments();
    void ReadSignStatus();
    // The flow message of one route step to each of its users.
    void SendFlowMessage(const std::vector<std::string>& Receivers, const std::string& Step);

    // The sign state's test of change and deletion: refused, with its message, once signed.
    bool PassCheck();

private:
    bool FDocumentRight = false;
};
