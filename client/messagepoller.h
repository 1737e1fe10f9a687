#pragma once

// The user's pending messages, polled from the server: each poll adds to the alert list the
// messages numbered above the last one shown, so a message shows once a run. A click finds the
// message's row again by its number and opens its link; a delete removes it on the server.

#include "zaru/core/interfaces/platformtypes.h"

#include <memory>
#include <string>
#include <vector>

class IConnection;

// One message of the alert window.
struct TAlertMessage {
  int Tag = 0;  // the message number, iNo
  std::vector<std::string> Lines;
  int Picture = 0;  // in the shared 24 × 24 list

  friend bool operator==(const TAlertMessage&, const TAlertMessage&) = default;
};

class TMessagePoller {
 public:
  // The picture of a message that names none.
  static constexpr int DefaultPicture = 59;

  // The message dataset made through the connection, which is kept for every later call.
  explicit TMessagePoller(IConnection* Connection);
  ~TMessagePoller();

  // Asks the server for messages above the last number; the new ones, in the order the server
  // gave them. Any error leaves everything as it was and answers none.
  std::vector<TAlertMessage> Poll();
  // The link of the message with that number; empty when it has none or the row is gone.
  std::string LinkOf(int Tag) const;
  // Removes the message on the server.
  bool Delete(int Tag);

  int LastNo() const { return FLastNo; }
  TClientDataSet* DataSet() const { return FDataSet.get(); }

 private:
  IConnection* FConnection;
  std::unique_ptr<TClientDataSet> FDataSet;
  int FLastNo = 0;
};
