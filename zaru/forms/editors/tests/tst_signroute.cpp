// Where an approval route stands after its sign history, who may sign, and who is told.

#include "zaru/forms/editors/signroute.h"

#include <gtest/gtest.h>

namespace {

using Records = std::vector<TSignRoute::TRecord>;

TEST(SignRoute, NextLineAndSigner)
{
    // The mixed line ends and the final newline must still give exactly two steps.
    const TSignRoute route("部门经理=manager\r\n总经理=admin\n");
    const TSignRoute twice("经理=manager\n经理=admin\n财务=finance");
    const TSignRoute group("审核=li;wang;\n批准=admin");
    struct Case {
        const char* what;
        // A reference, so the routes above must outlive the table. The temporary route in the last
        // row does too, because brace initialization of an aggregate extends its life to that of
        // the array.
        const TSignRoute& route;
        Records history;
        int next;
        const char* signer; // may sign the next line
        const char* other; // may not
    };
    const Case cases[] = {
        {"no history", route, {}, 0, "manager", "admin"},
        {"middle step", route, {{"部门经理", "manager", true}}, 1, "admin", "manager"},
        {"last step signed", route, {{"部门经理", "manager", true}, {"总经理", "admin", true}}, -1, "", "admin"},
        {"rejected last", route, {{"部门经理", "manager", false}}, -1, "", "manager"},
        {"resubmitted last", route, {{"部门经理", "manager", false}, {"重新提交", "sales", true}}, 0, "manager", ""},
        {"round after a resubmission", route,
            {{"部门经理", "manager", true}, {"重新提交", "sales", true}, {"部门经理", "manager", true}}, 1, "admin",
            ""},
        {"unknown step ends the route", route, {{"别的", "manager", true}}, -1, "", "manager"},
        {"step name twice, first signed", twice, {{"经理", "manager", true}}, 1, "admin", "manager"},
        {"step name twice, both signed", twice, {{"经理", "manager", true}, {"经理", "admin", true}}, 2, "finance",
            "admin"},
        {"several users, any of them", group, {}, 0, "wang", "admin"},
        {"several users, one signed", group, {{"审核", "wang", true}}, 1, "admin", "li"},
        {"whole names only", TSignRoute("审核=ali"), {}, 0, "ali", "li"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.route.NextLine(c.history), c.next) << c.what;
        // An empty name means there is nothing to check on that side, as for the signer of a route
        // that nobody can sign.
        if (*c.signer) {
            EXPECT_TRUE(c.route.MaySign(c.next, c.signer)) << c.what;
        }
        if (*c.other) {
            // For cases that end with -1 this also checks that MaySign refuses a line outside the
            // route.
            EXPECT_FALSE(c.route.MaySign(c.next, c.other)) << c.what;
        }
    }
}

TEST(SignRoute, Messages)
{
    const TSignRoute route("审核=li;wang;\n批准=admin");
    EXPECT_EQ(route.FirstStep().Receivers, std::vector<std::string>({"li", "wang"}));
    EXPECT_EQ(route.FirstStep().Text, "审核");
    EXPECT_EQ(route.AfterSign(0, true, "sales").Receivers, std::vector<std::string>({"admin"}));
    EXPECT_EQ(route.AfterSign(0, true, "sales").Text, "批准");
    EXPECT_TRUE(route.AfterSign(1, true, "sales").Receivers.empty());
    // A rejection is handled before the line is looked at, so the creator is told even on the last
    // step.
    EXPECT_EQ(route.AfterSign(1, false, "sales").Receivers, std::vector<std::string>({"sales"}));
    EXPECT_EQ(route.AfterSign(1, false, "sales").Text, "不同意");
    // Empty route text yields no lines, and FirstStep then returns an empty message.
    EXPECT_TRUE(TSignRoute("").FirstStep().Receivers.empty());
}

} // namespace
