#pragma once
// The storage modes (STGM) the shell's file objects are loaded with.  Of them only the
// exclusive share bit changes what a load does here: the file stays locked until the
// object saves it back or goes away, so nobody changes it in between.
#include <cstdint>

constexpr std::uint32_t STGM_READ_ = 0x00;
constexpr std::uint32_t STGM_READWRITE_ = 0x02;
constexpr std::uint32_t STGM_SHARE_EXCLUSIVE_ = 0x10;
constexpr std::uint32_t STGM_PRIORITY_ = 0x40000;
constexpr std::uint32_t STGM_READ_EXCLUSIVE_ = STGM_READ_ | STGM_SHARE_EXCLUSIVE_;
constexpr std::uint32_t STGM_READWRITE_EXCLUSIVE_ = STGM_READWRITE_ | STGM_SHARE_EXCLUSIVE_;

constexpr bool IsExclusiveLoad(std::uint32_t mode) { return (mode & STGM_SHARE_EXCLUSIVE_) != 0; }
// The access bits (STGM_READ_ 0, STGM_WRITE 1, STGM_READWRITE_ 2): whether it may write.
constexpr bool IsWritingLoad(std::uint32_t mode) { return (mode & 0x3) != 0; }
