#pragma once

// Single DES in electronic code book mode, for the client's command channel. The key is the
// first eight bytes of the given one, padded with zero bytes when shorter; weak keys are taken
// as they are (a short key padded with zeros is one).

#include <string>
#include <string_view>

namespace tarvix::crypto {

// Every 8-byte block of Data encrypted on its own; Data must be a multiple of 8 bytes long.
std::string desEcbEncrypt(std::string_view Key, std::string_view Data);
std::string desEcbDecrypt(std::string_view Key, std::string_view Data);

} // namespace tarvix::crypto
