/*
 * Sorts file systems into network, optical and pseudo kinds from one table, looked up either by
 * statfs magic number or by mount type name. A magic lookup scans for a matching nonzero number. A
 * name lookup compares only against the pseudo entries. Anything the table lacks counts as a local
 * disk.
 */
#include "platform/filesystemkinds.h"

namespace {

enum class EFsKind { Network, Optical, Pseudo };

struct CFsEntry {
    unsigned long magic;  // 0: none of its own (devtmpfs reports tmpfs's)
    const char* name;
    EFsKind kind;
};

// One table for both questions, so a file system added for one is known to the other.
constexpr CFsEntry kFileSystems[] = {
    {0x6969, "nfs", EFsKind::Network},
    {0x517B, "smb", EFsKind::Network},
    {0xFF534D42, "cifs", EFsKind::Network},
    {0xFE534D42, "smb2", EFsKind::Network},
    {0x5346414F, "afs", EFsKind::Network},
    {0x73757245, "coda", EFsKind::Network},
    {0x564c, "ncp", EFsKind::Network},
    {0x01021997, "9p", EFsKind::Network},
    {0x9660, "iso9660", EFsKind::Optical},
    {0x15013346, "udf", EFsKind::Optical},
    {0x9fa0, "proc", EFsKind::Pseudo},
    {0x62656572, "sysfs", EFsKind::Pseudo},
    {0x1cd1, "devpts", EFsKind::Pseudo},
    {0, "devtmpfs", EFsKind::Pseudo},
    {0x27e0eb, "cgroup", EFsKind::Pseudo},
    {0x63677270, "cgroup2", EFsKind::Pseudo},
    {0x64626720, "debugfs", EFsKind::Pseudo},
    {0x74726163, "tracefs", EFsKind::Pseudo},
    {0x73636673, "securityfs", EFsKind::Pseudo},
    {0x6165676C, "pstore", EFsKind::Pseudo},
    {0xcafe4a11, "bpf", EFsKind::Pseudo},
    {0x62656570, "configfs", EFsKind::Pseudo},
    {0x65735543, "fusectl", EFsKind::Pseudo},
    {0x19800202, "mqueue", EFsKind::Pseudo},
    {0x958458f6, "hugetlbfs", EFsKind::Pseudo},
    {0x0187, "autofs", EFsKind::Pseudo},
    {0x42494e4d, "binfmt_misc", EFsKind::Pseudo},
    {0xde5e81e4, "efivarfs", EFsKind::Pseudo},
};

const CFsEntry* FindMagic(unsigned long magic)
{
    // Zero is refused first: the devtmpfs entry's 0 would otherwise match a zero magic and make it
    // pseudo.
    if (magic == 0)
        return nullptr;
    for (const CFsEntry& fs : kFileSystems)
        if (fs.magic == magic)
            return &fs;
    return nullptr;
}

} // namespace

bool IsPseudoFsMagic(unsigned long magic)
{
    const CFsEntry* fs = FindMagic(magic);
    return fs && fs->kind == EFsKind::Pseudo;
}

// The name must match exactly, case included; devtmpfs, with no magic of its own, is recognised
// only here.
bool IsPseudoFsName(const std::string& type)
{
    for (const CFsEntry& fs : kFileSystems)
        if (fs.kind == EFsKind::Pseudo && type == fs.name)
            return true;
    return false;
}

// Any entry of any kind makes this false: 0x6969 (nfs) gives false, while a number not in the
// table, or 0, gives true.
bool IsLocalDiskFsMagic(unsigned long magic) { return FindMagic(magic) == nullptr; }
