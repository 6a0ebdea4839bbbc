// SPDX-License-Identifier: MIT
#pragma once

// SHA-256 (FIPS 180-4) of bytes fed in pieces: korva-cli's JSON report names each written file's
// digest, so that a filer can prove which bytes were sent. Written here so that korva-cli needs
// no library beyond the engine's.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

class Sha256 {
public:
    Sha256() { reset(); }
    void reset();
    void add(std::string_view bytes);
    // The digest of everything added since the last reset, as 64 lower-case hex digits. Ends
    // the message: add nothing more before the next reset.
    std::string hexDigest();

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 8> m_state{};
    std::array<unsigned char, 64> m_block{};
    std::size_t m_blockBytes = 0; // in m_block, waiting for a whole block
    std::uint64_t m_length = 0;   // bytes added
};

} // namespace korva
