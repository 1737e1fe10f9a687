/*
 * Tests the session table: the idle limit, moved along by a clock the test owns, and the tokens
 * that open hands out and find and end take. A successful find counts as use and restarts a
 * session's limit.
 */
#include "server/core/sessions.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvix::server;
using namespace std::chrono_literals;

TEST(SessionTable, ASessionEndsAfterTwelveHoursUnused)
{
    std::chrono::steady_clock::time_point now {};
    // The lambda reads now by reference, so adding to it moves the table's clock without waiting.
    SessionTable sessions(12h, [&] { return now; });
    const std::string busy = sessions.open("张三");
    const std::string idle = sessions.open("李四");

    now += 11h + 59min;
    EXPECT_EQ(sessions.find(busy), "张三"); // used: the twelve hours start again
    now += 1h;
    EXPECT_EQ(sessions.find(busy), "张三");
    EXPECT_EQ(sessions.endIdle(), 1u); // 李四's, unused for 12 h 59 min
    EXPECT_FALSE(sessions.find(idle));

    now += 12h + 1s;
    EXPECT_FALSE(sessions.find(busy));
    // The failed find has dropped the entry; endIdle was not called again.
    EXPECT_EQ(sessions.size(), 0u);
}

TEST(SessionTable, TokensAreUnguessableAndEndOnce)
{
    SessionTable sessions;
    std::set<std::string> tokens;
    for (int i = 0; i < 1000; ++i)
        tokens.insert(sessions.open("u"));
    EXPECT_EQ(tokens.size(), 1000u);
    const std::string token = *tokens.begin();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_FALSE(sessions.find(""));
    EXPECT_FALSE(sessions.find(token.substr(1)));
    EXPECT_TRUE(sessions.end(token));
    EXPECT_FALSE(sessions.end(token));
    EXPECT_FALSE(sessions.find(token));
    sessions.clear();
    EXPECT_EQ(sessions.size(), 0u);
}
