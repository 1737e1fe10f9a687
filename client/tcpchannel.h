#pragma once

// The client's second channel to the server besides the provider's HTTP: a plain TCP connection
// carrying short text commands, each DES-encrypted under a fixed key and sent as a line of
// hexadecimal digits. The shell makes the channel before the login and says goodbye through it
// when the program ends; nothing opens the connection, so that goodbye is only sent by a
// connected channel. Nothing listens on it either: the shell starts no receive thread.

#include <QObject>
#include <QPointer>

#include <functional>
#include <stdexcept>
#include <string>

class QTcpSocket;
class QThread;

// The key every command is encrypted under.
inline constexpr const char* ChannelKey = "#QK&VTL!";

// Text padded with zero bytes to whole 8-byte blocks, each DES-encrypted under the first eight
// bytes of Key (padded with zero bytes); an empty text stays empty. A text ending in the zero
// character is refused with "Error: the last char is NULL char.".
std::string DesEncryptString(const std::string& Text, const std::string& Key);
// The same as capital hexadecimal digits, two a byte.
std::string DesEncryptHex(const std::string& Text, const std::string& Key);

// A socket that fails while a command is written.
class ESocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TZelvoTcpClient : public QObject {
  Q_OBJECT

 public:
  static constexpr int ConnectTimeout = 5000;  // ms

  explicit TZelvoTcpClient(QObject* Owner = nullptr);

  // Waits up to ConnectTimeout; false when no connection came of it.
  bool Connect(const std::string& Host, int Port);
  void Disconnect();
  // False also when asking the socket fails.
  bool Connected() const;
  // The command's wire form written as one line; ESocketError when the socket refuses it.
  void SendText(const std::string& Text);

 private:
  QTcpSocket* FSocket;
};

class TSuperClient : public QObject {
  Q_OBJECT

 public:
  // Made on first call with its TCP client, both owned by the application object.
  static TSuperClient* GetInstance();
  // Stops the channel and frees it; the next GetInstance makes a new one.
  static void ReleaseInstance();

  ~TSuperClient() override;

  TZelvoTcpClient* TcpClient() const { return FTcpClient; }
  bool Connected() const;
  // "CONN|QUIT|" when connected: true once sent, false when the socket fails. False, sending
  // nothing, when not connected.
  bool QuitServer();
  // The thread that reads what arrives, taken over by the channel; the shell starts none.
  void SetReceiveThread(QThread* Thread);
  QThread* ReceiveThread() const { return FReceiveThread; }
  // With a receive thread: tells it to stop, sends "CONN|QUITWAIT|" when connected, and ends a
  // thread still running after StopWait ms by force. Also run when the channel is freed.
  void StopReceive();
  static constexpr int StopWait = 200;  // ms
  std::string Host;
  int Port = 0;
  // What arrives on the channel; the main window fills it with a handler that does nothing.
  std::function<void(const std::string& Text)> OnReceive;

 private:
  explicit TSuperClient(QObject* Owner);

  QPointer<TZelvoTcpClient> FTcpClient;
  QThread* FReceiveThread = nullptr;
};
