#pragma once
// The processing flags a run passes, unchanged, to every shortcut object.
constexpr unsigned PF_REPLACE = 0x01;           // substitute and write changes
constexpr unsigned PF_CHECK = 0x04;             // validate the shortcut
constexpr unsigned PF_NO_PATH_CHECK = 0x08;     // a changed path need not exist
constexpr unsigned PF_FIND = 0x10;              // run the find/replace pass
constexpr unsigned PF_MAKE_NONTRACKING = 0x20;  // make network links non-tracking
constexpr unsigned PF_MAKE_TRACKING = 0x40;     // make network links tracking
