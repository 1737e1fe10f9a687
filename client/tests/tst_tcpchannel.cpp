// The command channel: DES as the server decrypts it, and the goodbye that only a connected
// channel sends.

#include "client/tcpchannel.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <atomic>

TEST(DesEncrypt, KnownCommandsAndPadding) {
  EXPECT_EQ(DesEncryptHex("", ChannelKey), "");
  EXPECT_EQ(DesEncryptHex("CONN|QUIT|", ChannelKey), "6089BA8AF41EC2BA9E9A9A212CF42526");
  EXPECT_EQ(DesEncryptHex("CONN|QUITWAIT|", ChannelKey), "6089BA8AF41EC2BAFA5B785D69C5B091");
  EXPECT_EQ(DesEncryptHex("123456789", ChannelKey), "3231894113342AF70FDA653332BE8BF4");
  EXPECT_EQ(DesEncryptHex("123456789", "#QK&VTL!xyz"), DesEncryptHex("123456789", ChannelKey));
  EXPECT_EQ(DesEncryptString("中文", "k").size(), 8u);  // UTF-8 bytes, padded to a block
  try {
    DesEncryptString(std::string("abc\0", 4), ChannelKey);
    FAIL() << "a trailing NUL was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
  }
}

TEST(SuperClient, QuitsOnlyWhenConnected) {
  tarvix::test::testApplication();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  TSuperClient* channel = TSuperClient::GetInstance();
  EXPECT_EQ(TSuperClient::GetInstance(), channel);
  EXPECT_FALSE(channel->Connected());
  EXPECT_FALSE(channel->QuitServer());
  EXPECT_FALSE(server.waitForNewConnection(0));

  ASSERT_TRUE(channel->TcpClient()->Connect("127.0.0.1", server.serverPort()));
  ASSERT_TRUE(server.waitForNewConnection(5000));
  QTcpSocket* peer = server.nextPendingConnection();
  EXPECT_TRUE(channel->QuitServer());
  while (!peer->canReadLine()) ASSERT_TRUE(peer->waitForReadyRead(5000));
  EXPECT_EQ(peer->readLine().toStdString(), "6089BA8AF41EC2BA9E9A9A212CF42526\r\n");
  TSuperClient::ReleaseInstance();
  EXPECT_NE(TSuperClient::GetInstance(), nullptr);
  TSuperClient::ReleaseInstance();
}

namespace {

// A receive thread that does not listen to being told to stop: it waits in a read that nothing
// ever answers, as one blocked on a silent server would.
class TDeafReceiveThread : public QThread {
 public:
  TDeafReceiveThread() { EXPECT_EQ(::pipe(FPipe), 0); }
  ~TDeafReceiveThread() override {
    ::close(FPipe[0]);
    ::close(FPipe[1]);
  }

 protected:
  void run() override {
    char byte = 0;
    while (::read(FPipe[0], &byte, 1) != 0) {
    }
  }

 private:
  int FPipe[2] = {-1, -1};
};

std::string ReadLine(QTcpSocket* Peer) {
  while (!Peer->canReadLine())
    if (!Peer->waitForReadyRead(5000)) return {};
  return Peer->readLine().toStdString();
}

}  // namespace

TEST(SuperClient, StoppingTheReceiveThreadSaysSoAndEndsAThreadThatWillNotStop) {
  tarvix::test::testApplication();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  TSuperClient* channel = TSuperClient::GetInstance();
  channel->StopReceive();  // no thread: nothing to do, nothing sent
  ASSERT_TRUE(channel->TcpClient()->Connect("127.0.0.1", server.serverPort()));
  ASSERT_TRUE(server.waitForNewConnection(5000));
  QTcpSocket* peer = server.nextPendingConnection();

  // A thread that listens ends when told, without waiting for the force.
  auto* listening = new QThread;
  std::atomic<bool> listeningEnded = false;
  QObject::connect(listening, &QThread::finished, listening, [&] { listeningEnded = true; }, Qt::DirectConnection);
  listening->start();
  channel->SetReceiveThread(listening);
  channel->StopReceive();
  EXPECT_TRUE(listeningEnded);
  EXPECT_EQ(channel->ReceiveThread(), nullptr);
  EXPECT_EQ(ReadLine(peer), "6089BA8AF41EC2BAFA5B785D69C5B091\r\n") << "CONN|QUITWAIT|";

  // One that does not is ended by force once its time is up; freeing the channel stops it too.
  auto* deaf = new TDeafReceiveThread;
  std::atomic<bool> deafEnded = false;
  QObject::connect(deaf, &QThread::finished, deaf, [&] { deafEnded = true; }, Qt::DirectConnection);
  deaf->start();
  channel->SetReceiveThread(deaf);
  QElapsedTimer elapsed;
  elapsed.start();
  TSuperClient::ReleaseInstance();
  EXPECT_TRUE(QTest::qWaitFor([&] { return deafEnded.load(); }, 5000));
  EXPECT_GE(elapsed.elapsed(), TSuperClient::StopWait);
  EXPECT_EQ(ReadLine(peer), "6089BA8AF41EC2BAFA5B785D69C5B091\r\n");
}
