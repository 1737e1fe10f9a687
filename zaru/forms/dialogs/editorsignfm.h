#pragma once

// The sign dialog of a document on an approval route: the route, its sign history, and for the
// user whose step is next the choice to agree or not, with an opinion. OK writes the sign record
// and tells the next step's users, or the creator of a rejection.

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/editors/signroute.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeWidget;
class TKVBDBGrid;

class ZARU_EXPORT TEditorSignFm : public QDialog {
    Q_OBJECT

public:
    explicit TEditorSignFm(QWidget* Parent = nullptr);
    ~TEditorSignFm() override;

    // The connection and user are the logged-in ones.
    void Init(const std::string& ReceiptType, const std::string& Creator, const std::string& ReceiptLink,
        const std::string& SignUsers, std::int32_t KeyNo);
    void SpeedButtonOKClick();

    // The step signed by OK, its signer and time.
    std::string ResultState, ResultSigner;
    double ResultTime = 0;
    // The route line that signs next, -1 for none.
    int NextLine = -1;

    QTreeWidget* ListView;
    TKVBDBGrid* KVBDBGridHistory;
    QRadioButton *RadioButton1, *RadioButton3;
    QTextEdit* RichEditNotion;
    QPushButton *SpeedButtonOK, *SpeedButtonCancel;
    QLabel* StatusPanels[3];

private:
    void LoadHistory();

    std::string FReceiptType, FCreator, FReceiptLink, FUserName;
    std::int32_t FKeyNo = 0;
    std::unique_ptr<TSignRoute> FRoute;
    std::unique_ptr<TClientDataSet> FHistory;
    tarvix::dataset::DataSource DSHistory;
};
