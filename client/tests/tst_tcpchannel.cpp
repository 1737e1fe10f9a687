// The command channel: DES as the server decrypts it, and the goodbye that only a connected
// channel sends.

#include "client/tcpchannel.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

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
