#pragma once
// Every place a link records its target, and rewriting them all for a new target.
#include <cstdint>
#include <string>

#include "platform/hresult.h"

struct CLinkFile;

struct CLinkTargets {
    std::wstring local;      // LinkInfo local base path + common path suffix
    std::wstring network;    // LinkInfo net name + common path suffix
    std::wstring idList;     // decoded from the ID list
    std::wstring env;        // environment block, unexpanded
    std::wstring relative;   // StringData relative path
};

CLinkTargets ReadLinkTargets(const CLinkFile& file);

// The target as the shell's GetPath gives it for `flags` (SLGP_*); empty when the
// link names no file-system target.
std::wstring LinkTargetPath(const CLinkFile& file, std::uint32_t flags);

// Points the link at `target`: new ID list and LinkInfo, environment block when the
// target holds %NAME% references, the relative path recomputed from `linkPath` (the
// link's own Windows path, may be empty), header facts of the new target, and no
// block that would lead back to the old one.  E_INVALIDARG for a target that cannot
// be stored (not a full path, or too long for a fixed-size block).
HRESULT RewriteLinkTarget(CLinkFile& file, const std::wstring& target, const std::wstring& linkPath);

// "..\dir\file" of `target` seen from the folder `fromDir`; empty when they lie on
// different drives or shares.
std::wstring RelativeLinkPath(const std::wstring& fromDir, const std::wstring& target);
