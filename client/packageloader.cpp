#include "client/packageloader.h"

#include "platform/text/pathresolver.h"
#include "zaru/core/global.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

TCreateZelvoClientFunc LoadWithInstallDll(const fs::path& File) {
  // Never unloaded: the plug-in's classes and forms live on in the registry.
  auto* library = new TInstallDll;
  void* proc = nullptr;
  if (!library->InstallDLL(File.string(), "CreateZelvoClient", proc)) {
    delete library;
    return nullptr;
  }
  return reinterpret_cast<TCreateZelvoClientFunc>(proc);
}

}  // namespace

TPackageLoader::TPackageLoader(fs::path Root, TLoadExport Load)
    : FRoot(std::move(Root)), FLoad(Load ? std::move(Load) : TLoadExport(LoadWithInstallDll)) {}

fs::path TPackageLoader::PackageFile(const std::string& Name) const {
  std::string name = Name;
  std::replace(name.begin(), name.end(), '\\', '/');
  return tarvix::text::PathResolver(FRoot).resolve("Package/" + SharedLibraryFileFor(name));
}

std::vector<fs::path> TPackageLoader::LoadPackages(const std::vector<std::string>& Files, TObject* App,
                                                   IServicesInterface* Services) {
  std::vector<fs::path> loaded;
  for (const std::string& name : Files) {
    if (name.empty()) continue;
    fs::path file;
    try {
      file = PackageFile(name);
    } catch (const tarvix::text::PathError&) {
      continue;  // a name leading out of the Package folder names no plug-in of ours
    }
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    const TCreateZelvoClientFunc create = FLoad(file);
    if (!create) continue;
    IZelvoClientInterface* made = nullptr;
    create(&made, App, Services);
    // The host drops its reference after the registration; the plug-in keeps its client.
    const InterfacePtr<IZelvoClientInterface> client = InterfacePtr<IZelvoClientInterface>::Adopt(made);
    if (!client) continue;
    client->RegisterToHost(Services, nullptr);
    loaded.push_back(file);
  }
  return loaded;
}
