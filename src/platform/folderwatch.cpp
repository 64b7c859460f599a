// The watches that keep cached folder listings true: the kernel reports every change
// to a watched folder, and a listing whose folder changed is dropped.
#include "platform/winpathimpl.h"

#include <sys/inotify.h>
#include <unistd.h>

using namespace winpath::detail;

void CPathNamespace::Impl::CloseWatches() const
{
    if (inotifyFd >= 0)
        close(inotifyFd);
    if (inotifyFd != -2)
        inotifyFd = -1;
    watched.clear();
}

void CPathNamespace::Impl::Watch(const std::string& dir, CListing& listing) const
{
    listing.wd = -1;
    if (inotifyFd == -1) {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0)
            inotifyFd = -2;
    }
    if (inotifyFd < 0)
        return;
    int wd = inotify_add_watch(inotifyFd, dir.c_str(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK);
    if (wd < 0)
        return;  // out of watches: this folder falls back to its modification time
    auto old = watched.find(wd);
    if (old != watched.end() && old->second != dir) {
        cache.erase(old->second);  // the same folder under another name
        Changed();
    }
    watched[wd] = dir;
    listing.wd = wd;
}

void CPathNamespace::Impl::Drain() const
{
    if (inotifyFd < 0)
        return;
    if (trustWindow.count() > 0) {
        auto now = std::chrono::steady_clock::now();
        if (lastDrain && now - *lastDrain < trustWindow)
            return;
        lastDrain = now;
    }
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = read(inotifyFd, buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            ++reportsRead;
            if (ev->mask & IN_Q_OVERFLOW) {
                ClearCache();
                return;
            }
            auto it = watched.find(ev->wd);
            if (it == watched.end())
                continue;
            cache.erase(it->second);
            Changed();
            if (ev->mask & IN_IGNORED)
                watched.erase(it);
        }
    }
}
