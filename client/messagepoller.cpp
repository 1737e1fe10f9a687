/*
 * Fetches the user's messages into one dataset kept between polls and turns new rows into alert
 * messages. LinkOf searches whatever rows the latest poll left in that dataset.
 */
#include "client/messagepoller.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "zaru/core/interfaces/databaseinterface.h"

// Connection is used at once and must not be null; it is not owned and has to outlive the poller.
TMessagePoller::TMessagePoller(IConnection* Connection)
    : FConnection(Connection), FDataSet(Connection->NewClientDataSet(nullptr)) {}

TMessagePoller::~TMessagePoller() = default;

std::vector<TAlertMessage> TMessagePoller::Poll() {
  std::vector<TAlertMessage> added;
  int lastNo = FLastNo;
  try {
    if (!FConnection->GetUserMsg(FDataSet.get(), FLastNo) || !FDataSet->active()) return {};
    for (FDataSet->first(); !FDataSet->eof(); FDataSet->next()) {
      const int no = static_cast<int>(FDataSet->fieldByName("iNo").asInteger());
      // Skips repeats as well as old numbers: with 5 shown last, the rows 5, 6, 6, 7 add 6 and 7.
      if (no <= lastNo) continue;
      lastNo = no;
      tarvix::text::StringList lines;
      lines.setText(FDataSet->fieldByName("vMessage").asString());
      const int color = static_cast<int>(FDataSet->fieldByName("iColor").asInteger());
      added.push_back({no, lines.strings(), color == 0 ? DefaultPicture : color});
    }
  } catch (...) {
    // A failed poll shows nothing; the next one tries again.
    return {};
  }
  // Stored only once each row is read. If a later row throws, the earlier ones are not lost but
  // come again with the next poll.
  FLastNo = lastNo;
  return added;
}

std::string TMessagePoller::LinkOf(int Tag) const {
  // By the number alone: a message of several lines would never equal its first line.
  if (!FDataSet->active() || !FDataSet->locate("iNo", tarvix::dataset::Variant(Tag))) return {};
  return FDataSet->fieldByName("vApp").asString();
}

bool TMessagePoller::Delete(int Tag) { return FConnection->DelUserMsg(Tag); }
