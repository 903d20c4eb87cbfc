#pragma once
// STAND-IN, until the crawl's web is built: what engine start-up, shut-down
// and the host's memory check ask of the global web. It holds no crawl: its
// status images are only named, not decoded. The web's own unit replaces
// this file and its .cpp; the callers keep these names.
#include "Foundation/ThreadCriticalSection.h"

#include <cstddef>
#include <string>
#include <vector>

class CWeb
{
public:
    // Loads the page-status images and, once, the MIME-type icons.
    void LoadStatusImages();
    // Under the web's lock, forgets the last crawl (there is none here).
    void Clear();
    // The estimated size of the crawl in bytes.
    size_t Sizeof() const { return 0; }

    const std::vector<std::string>& GetStatusImages() const { return m_statusImages; }
    CThreadCriticalSection& GetLock() { return m_lock; }

private:
    CThreadCriticalSection m_lock;
    std::vector<std::string> m_statusImages;
    std::vector<std::string> m_typeIcons;
};

extern CWeb g_theWeb;

// Start-up and shut-down hooks of the page resources; neither has work.
class CPageRes
{
public:
    static void Init() {}
    static void Term() {}
};
