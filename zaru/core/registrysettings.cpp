/*
 * Fills a settings object from the local ini file, starting from the defaults declared in the
 * struct.
 */
#include "zaru/core/registrysettings.h"

#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"

using namespace tarvix::text;

TRegistrySettings TRegistrySettings::Read(const std::filesystem::path& installRoot) {
  TRegistrySettings settings;
  IniFile ini;
  try {
    ini = IniFile(PathResolver(installRoot).resolve("REDAV\\Setting.ini"));
  } catch (const TextFileError&) {
    // Nothing has been assigned yet, so the caller gets the plain defaults, just as when the path
    // does not resolve.
    return settings;
  } catch (const PathError&) {
    return settings;
  }
  settings.Dialect = ini.readBool("BASIC", "DIALECT", false);
  settings.Log = ini.readBool("BASIC", "LOG", false);
  if (settings.Dialect) settings.DialectList = ini.readSectionValues("Dialect");
  return settings;
}
