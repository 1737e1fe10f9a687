/*
 * Turns short commands into encrypted hexadecimal lines and writes them to a socket, waiting until
 * the bytes are out. TZelvoTcpClient does the wire work and raises ESocketError on failure.
 * TSuperClient holds the process's one channel and an optional receive thread, and catches that
 * error so that shutting down goes on.
 */
#include "client/tcpchannel.h"

#include "platform/crypto/des.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

#include <utility>

namespace {

// A QPointer turns null when the application object frees the channel, so no stale pointer is left
// to return or delete.
QPointer<TSuperClient>& Instance() {
  static QPointer<TSuperClient> instance;
  return instance;
}

}  // namespace

std::string DesEncryptString(const std::string& Text, const std::string& Key) {
  if (!Text.empty() && Text.back() == '\0') throw std::invalid_argument("Error: the last char is NULL char.");
  std::string padded = Text;
  // Rounds up to whole blocks: 10 bytes become 16, while 16 stay 16 and 0 stay 0.
  padded.resize((Text.size() + 7) / 8 * 8, '\0');
  return tarvix::crypto::desEcbEncrypt(Key, padded);
}

std::string DesEncryptHex(const std::string& Text, const std::string& Key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : DesEncryptString(Text, Key)) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// ---- TZelvoTcpClient

TZelvoTcpClient::TZelvoTcpClient(QObject* Owner) : QObject(Owner), FSocket(new QTcpSocket(this)) {}

bool TZelvoTcpClient::Connect(const std::string& Host, int Port) {
  FSocket->connectToHost(QString::fromStdString(Host), static_cast<quint16>(Port));
  return FSocket->waitForConnected(ConnectTimeout);
}

void TZelvoTcpClient::Disconnect() {
  if (FSocket->state() == QAbstractSocket::UnconnectedState) return;
  FSocket->disconnectFromHost();
  // With nothing left to write the socket may already be closed here, and then there is nothing to
  // wait for.
  if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->waitForDisconnected(1000);
}

bool TZelvoTcpClient::Connected() const {
  try {
    return FSocket->state() == QAbstractSocket::ConnectedState;
  } catch (...) {
    return false;
  }
}

void TZelvoTcpClient::SendText(const std::string& Text) {
  const std::string line = DesEncryptHex(Text, ChannelKey) + "\r\n";
  if (FSocket->write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size()) ||
      !FSocket->waitForBytesWritten(ConnectTimeout))
    throw ESocketError(FSocket->errorString().toStdString());
}

// ---- TSuperClient

TSuperClient::TSuperClient(QObject* Owner) : QObject(Owner), FTcpClient(new TZelvoTcpClient(Owner)) {}

TSuperClient::~TSuperClient() {
  // Goes first because it may still send a command over the open connection.
  StopReceive();
  // The TCP client has the same owner as the channel and may have been freed before it.
  if (FTcpClient) {
    FTcpClient->Disconnect();
    delete FTcpClient.data();
  }
}

TSuperClient* TSuperClient::GetInstance() {
  QPointer<TSuperClient>& instance = Instance();
  if (!instance) instance = new TSuperClient(QCoreApplication::instance());
  return instance;
}

void TSuperClient::ReleaseInstance() { delete Instance().data(); }

bool TSuperClient::Connected() const { return FTcpClient && FTcpClient->Connected(); }

bool TSuperClient::QuitServer() {
  if (!Connected()) return false;
  try {
    FTcpClient->SendText("CONN|QUIT|");
    return true;
  } catch (const ESocketError&) {
    return false;
  }
}

void TSuperClient::SetReceiveThread(QThread* Thread) {
  // Without this test, passing the current thread again would stop and delete it.
  if (Thread == FReceiveThread) return;
  StopReceive();
  FReceiveThread = Thread;
}

void TSuperClient::StopReceive() {
  if (!FReceiveThread) return;
  QThread* thread = std::exchange(FReceiveThread, nullptr);
  // The interruption request reaches a loop that polls for it, quit() a thread running an event
  // loop.
  thread->requestInterruption();
  thread->quit();
  if (Connected()) {
    try {
      FTcpClient->SendText("CONN|QUITWAIT|");
    } catch (const ESocketError&) {
      // The server learns of the leave when the connection drops.
    }
  }
  if (!thread->wait(QDeadlineTimer(StopWait))) {
    thread->terminate();
    // terminate() may return before the thread has ended, and deleting a running QThread aborts
    // the program.
    thread->wait();
  }
  delete thread;
}
