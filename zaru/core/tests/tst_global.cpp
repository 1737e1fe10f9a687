// The user context without a server: provider file names and loading, published datasets,
// system variables and user properties.

#include "platform/dataset/clientdataset.h"
#include "zaru/core/global.h"
#include "zaru/core/tests/recordingconnection.h"

#include <gtest/gtest.h>

using namespace tarvix;

namespace {

// The member initializer calls GetInstance() before the constructor body runs, so the instance
// already exists when the program folder is set; a folder read only at construction would miss it.
struct GlobalTest : testing::Test {
    GlobalTest() { TGlobal::SetProgramFolder("/opt/Tarvix/bin/"); }
    ~GlobalTest() override
    {
        // Each test needs a fresh instance: the dataset test, for one, expects its numbering to
        // start at "1".
        TGlobal::ReleaseInstance();
        TGlobal::SetProgramFolder("");
    }
    TGlobal& global = *TGlobal::GetInstance();
};

} // namespace

TEST_F(GlobalTest, ProviderFileNameAndItsLibrary)
{
    const struct {
        const char* name;
        const char* dllFileName;
    } cases[] = {
        {"Brellin.dll", "/opt/Tarvix/bin/Brellin.dll"},
        {"/OPT/tarvix/BIN/Brellin.dll", "/OPT/tarvix/BIN/Brellin.dll"}, // holds the folder already
        {"sub/Other.dll", "/opt/Tarvix/bin/sub/Other.dll"},
    };
    for (const auto& c : cases) {
        // The folder goes in front of the whole name, so sub/Other.dll keeps its subfolder. The
        // check for a folder already present ignores case, and the second row comes back in its
        // own spelling.
        global.SetDllFileName(c.name);
        EXPECT_EQ(global.DllFileName(), c.dllFileName) << c.name;
    }
    // The .DLL ending is matched in any case and the lib prefix is added. A name already in
    // library form passes through, without becoming liblibBrellin.so.
    EXPECT_EQ(SharedLibraryFileFor("/opt/Tarvix/bin/Brellin.DLL"), "/opt/Tarvix/bin/libBrellin.so");
    EXPECT_EQ(SharedLibraryFileFor("/opt/Tarvix/bin/libBrellin.so"), "/opt/Tarvix/bin/libBrellin.so");
}

TEST_F(GlobalTest, MissingProviderFailsAndLeavesNoConnection)
{
    // Setting the name does not fail by itself; the error comes from the calls that need the
    // provider.
    global.SetDllFileName("NoSuchProvider.dll");
    EXPECT_THROW(global.GetConnectionType(), std::runtime_error);
    EXPECT_THROW(global.CreateConnection(), std::runtime_error);
    EXPECT_FALSE(global.HasConnection());
    EXPECT_THROW(global.GetConnection(), std::runtime_error);
    EXPECT_THROW(global.GetGroupDataset(false), std::runtime_error);
}

TEST_F(GlobalTest, TheShellsConnectionSlotAnswersNoneBeforeLogin)
{
    // The slot is fetched once, before any connection exists, yet sees the later one: it looks up
    // the connection on each call and ignores the name.
    const TGetConnectionFunc slot = GlobalConnectionProc();
    EXPECT_FALSE(slot(""));
    RecordingConnection connection;
    global.SetConnection(&connection);
    EXPECT_EQ(slot("").get(), &connection);
    EXPECT_EQ(slot("any name").get(), &connection);
    EXPECT_EQ(global.GetConnection(), &connection);
}

TEST_F(GlobalTest, PublishedDatasetsAreNumberedAndForgetFreedOnes)
{
    auto first = std::make_unique<dataset::ClientDataSet>();
    dataset::ClientDataSet second;
    QString name;
    EXPECT_TRUE(global.RegisterDataset(first.get(), name));
    EXPECT_EQ(name, "1");
    EXPECT_TRUE(global.RegisterDataset(&second, name));
    EXPECT_EQ(name, "2");
    EXPECT_EQ(global.GetDataset("1"), first.get());
    EXPECT_TRUE(global.UnRegisterDataset("1"));
    // Removing an unknown number also counts as success.
    EXPECT_TRUE(global.UnRegisterDataset("7"));
    EXPECT_EQ(global.GetDataset("1"), nullptr);
    // Numbers are not reused: "1" is free again, but the same dataset now gets "3".
    EXPECT_TRUE(global.RegisterDataset(first.get(), name));
    EXPECT_EQ(name, "3");
    first.reset(); // freed by its publisher
    EXPECT_EQ(global.GetDataset("3"), nullptr);
    EXPECT_EQ(global.GetDataset("2"), &second);
    EXPECT_EQ(global.GetDataset("99"), nullptr);
}

TEST_F(GlobalTest, VariablesAndProperties)
{
    global.SetVariables("Year", "2026");
    // Names ignore case, so this overwrites "Year". An emptied variable and a missing one both
    // read as "".
    global.SetVariables("YEAR", "2027");
    EXPECT_EQ(global.GetVariables("year"), "2027");
    global.SetVariables("Year", "");
    EXPECT_EQ(global.GetVariables("Year"), "");
    EXPECT_EQ(global.GetVariables("Missing"), "");

    global.AddProperty("Color", "红");
    // Unlike variables, properties do not overwrite: both entries stay, and a lookup returns the
    // first match.
    global.AddProperty("color", "蓝");
    EXPECT_EQ(global.GetUserProperties("COLOR"), "红");
    EXPECT_EQ(global.GetProperties().count(), 2u);
    EXPECT_EQ(global.GetUserProperties("Size"), "");
}

TEST_F(GlobalTest, RegistryAsksTheUserContext)
{
    const auto context = GlobalHostContext();
    global.UserName = "张三";
    sParDir = "/opt/Tarvix/";
    EXPECT_EQ(context.UserName(), "张三");
    EXPECT_EQ(context.InstallRoot(), "/opt/Tarvix/");
    context.SetVariables("Year", "2026");
    EXPECT_EQ(global.GetVariables("YEAR"), "2026");
    global.AddProperty("Color", "红");
    EXPECT_EQ(context.GetUserProperties("color"), "红");
    dataset::ClientDataSet data;
    QString name;
    EXPECT_TRUE(context.RegisterDataset(&data, name));
    EXPECT_EQ(context.GetDataset(name), &data);
    EXPECT_TRUE(context.UnRegisterDataset(name));
    EXPECT_EQ(global.GetDataset(name), nullptr);
    // sParDir lives outside the fixture's instance, so the test has to reset it itself.
    sParDir.clear();
}
