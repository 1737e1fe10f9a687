// Loading the plug-ins of setting.ini over a loader of the test's own: which files load, in
// which order, and what is skipped without a word.

#include "client/packageloader.h"
#include "plugins/base/interfacedclient.h"
#include "tests/support/scratchfolder.h"
#include "zaru/core/crmfunctions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Runs TPackageLoader over dummy files, with a callback that supplies a factory function by file
// name, so no real library is opened. Each factory makes a numbered client whose registration adds
// its number to one static list, and the tests compare that list with the expected order. The list
// outlives a test, so it is cleared before each load.
std::vector<std::string>& Registered() {
  static std::vector<std::string> names;
  return names;
}

template <int N>
class TNumberedClient final : public TPlugInClient {
 public:
  void RegisterToHost(IServicesInterface*, TObject*) override {
    // Number 9 throws before it reaches the list, so a failed registration leaves no entry.
    if (N == 9) throw std::runtime_error("重复定义的功能名称:测试.测试窗口");
    Registered().push_back("client" + std::to_string(N));
  }
};

// Each N yields a plain function of its own that fits TCreateZelvoClientFunc; the client is handed
// out with one reference already taken.
template <int N>
void CreateNumbered(IZelvoClientInterface** Client, TObject*, IServicesInterface*) {
  *Client = new TNumberedClient<N>;
  (*Client)->_AddRef();
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

}  // namespace

TEST(PackageLoader, LoadsListedLibrariesInOrderAndSkipsWhatCannotLoad) {
  tarvix::test::ScratchFolder root;
  for (const char* name : {"libOne.so", "libTwo.so", "libBroken.so", "libNoExport.so"})
    Touch(root.path / "package" / name);
  const std::map<std::string, TCreateZelvoClientFunc> exports = {
      {"libOne.so", &CreateNumbered<1>}, {"libTwo.so", &CreateNumbered<2>}, {"libNoExport.so", nullptr}};
  std::vector<std::string> asked;
  TPackageLoader loader(root.path, [&](const fs::path& file) -> TCreateZelvoClientFunc {
    asked.push_back(file.filename().string());
    const auto it = exports.find(file.filename().string());
    return it == exports.end() ? nullptr : it->second;  // libBroken.so does not load
  });
  Registered().clear();
  // Two.dll is looked up as libTwo.so, while libOne.so is taken as written. The empty name,
  // Missing.dll and the path leading out of the folder never reach the callback.
  const std::vector<fs::path> loaded = loader.LoadPackages(
      {"Two.dll", "", "Missing.dll", "Broken.dll", "NoExport.dll", "libOne.so", "..\\Outside.dll"}, nullptr,
      TCRMFunctions::GetInstance());
  EXPECT_EQ(Registered(), (std::vector<std::string>{"client2", "client1"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"libTwo.so", "libBroken.so", "libNoExport.so", "libOne.so"}));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], root.path / "package" / "libTwo.so");  // the folder found in any letter case
}

TEST(PackageLoader, ARegistrationErrorStopsTheLoading) {
  tarvix::test::ScratchFolder root;
  for (const char* name : {"libOne.so", "libTaken.so", "libTwo.so"}) Touch(root.path / "Package" / name);
  const std::map<std::string, TCreateZelvoClientFunc> exports = {
      {"libOne.so", &CreateNumbered<1>}, {"libTaken.so", &CreateNumbered<9>}, {"libTwo.so", &CreateNumbered<2>}};
  // An unexpected name makes at() throw std::out_of_range, which is no std::runtime_error and so
  // cannot satisfy the check below.
  TPackageLoader loader(root.path, [&](const fs::path& file) { return exports.at(file.filename().string()); });
  Registered().clear();
  EXPECT_THROW(loader.LoadPackages({"One.dll", "Taken.dll", "Two.dll"}, nullptr, TCRMFunctions::GetInstance()),
               std::runtime_error);
  // Clients registered before the error stay registered; Two.dll is never reached.
  EXPECT_EQ(Registered(), std::vector<std::string>{"client1"});
}
