#pragma once

// Loading the plug-ins setting.ini lists: each named file below the Package folder is loaded,
// its client made through the export "CreateZelvoClient", and asked to register with the host.

#include "zaru/core/interfaces/clientinterface.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TPackageLoader {
 public:
  // Loads a library file and answers its "CreateZelvoClient", none when the file does not load
  // or lacks the export. The library stays loaded for the rest of the process.
  using TLoadExport = std::function<TCreateZelvoClientFunc(const std::filesystem::path& File)>;

  // The real loader unless the test gives its own.
  explicit TPackageLoader(std::filesystem::path Root, TLoadExport Load = {});

  // For every file in order: root + "Package\" + the name as a shared library ("Guide.dll" is
  // libGuide.so); a missing file, one that does not load or one without the export is skipped
  // without a word. The others' clients register with Services; an error raised there (a name
  // taken already) goes to the caller and the later files are not loaded. Answers the files
  // whose plug-ins registered.
  std::vector<std::filesystem::path> LoadPackages(const std::vector<std::string>& Files, TObject* App,
                                                  IServicesInterface* Services);

  // root + "Package\" + Name, the name mapped to the library it stands for.
  std::filesystem::path PackageFile(const std::string& Name) const;

 private:
  std::filesystem::path FRoot;
  TLoadExport FLoad;
};
