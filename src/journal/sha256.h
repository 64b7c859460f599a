#pragma once
// SHA-256 (FIPS 180-4), enough for the journal to tell whether a file still holds what
// a run left in it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSha256 {
public:
    CSha256();
    void Update(const std::uint8_t* data, std::size_t size);
    std::array<std::uint8_t, 32> Final();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t m_state[8];
    std::uint8_t m_buffer[64];
    std::size_t m_used = 0;
    std::uint64_t m_bytes = 0;
};

// Lower-case hexadecimal digest of `data`.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);
inline std::string Sha256Hex(const std::vector<std::uint8_t>& data) { return Sha256Hex(data.data(), data.size()); }
