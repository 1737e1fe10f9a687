#include "platform/crypto/des.h"

#include <nettle/des.h>

#include <stdexcept>

namespace tarvix::crypto {

namespace {

des_ctx keyed(std::string_view Key)
{
    std::uint8_t key[DES_KEY_SIZE] = {};
    for (std::size_t i = 0; i < DES_KEY_SIZE && i < Key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(Key[i]);
    des_ctx ctx;
    // des_set_key answers false for weak keys but keys the context all the same; the all-zero key
    // of an empty one must work.
    (void)des_set_key(&ctx, key);
    return ctx;
}

void checkBlocks(std::string_view Data)
{
    if (Data.size() % DES_BLOCK_SIZE != 0)
        throw std::invalid_argument("DES data must be a multiple of 8 bytes");
}

} // namespace

std::string desEcbEncrypt(std::string_view Key, std::string_view Data)
{
    checkBlocks(Data);
    des_ctx ctx = keyed(Key);
    std::string out(Data.size(), '\0');
    des_encrypt(&ctx, Data.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(Data.data()));
    return out;
}

std::string desEcbDecrypt(std::string_view Key, std::string_view Data)
{
    checkBlocks(Data);
    des_ctx ctx = keyed(Key);
    std::string out(Data.size(), '\0');
    des_decrypt(&ctx, Data.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(Data.data()));
    return out;
}

} // namespace tarvix::crypto
