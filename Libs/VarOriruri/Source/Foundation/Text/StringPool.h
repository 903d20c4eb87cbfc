#pragma once
// Interned, reference-counted strings. Each distinct text is stored once;
// objects hold a handle (a pointer to the pooled text) instead of a copy.
// The empty text is always the pool's shared empty string, which belongs to
// no entry and is never counted. Entries stay in the pool when their count
// falls to 0, so a text that comes and goes is allocated only once.
//
//     PooledString name = SharedStringPool().Empty();
//     SharedStringPool().Assign(name, "text/html");  // interned, count 1
//     ...
//     SharedStringPool().Release(name);               // count 0, entry kept
//
// CThreadLock pools take their recursive lock around every operation;
// CNoLock pools must be used by one thread at a time.
//
// A handle points at the text that begins its entry, so a release or a copy
// reaches the entry directly instead of hashing the text to find it again.
#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Platform/StringTypes.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_set>

struct CThreadLock
{
    static constexpr bool kLocks = true;
};

struct CNoLock
{
    static constexpr bool kLocks = false;
};

// djb2 over the bytes taken as unsigned values.
inline uint64_t PoolHash(std::string_view text)
{
    uint64_t hash = 5381;
    for (const char byte : text)
        hash = hash * 33 + static_cast<unsigned char>(byte);
    return hash;
}

// The estimated memory of one entry holding a text of that many bytes: a
// short text lives inside its string object, a longer one has an allocation
// of its length plus one rounded up to 16.
constexpr int64_t PoolEntryBytes(size_t length)
{
    return length <= 22 ? 78 : 55 + static_cast<int64_t>((length + 1 + 15) / 16 * 16);
}

// A tag of its own for each pool made in the process (0 is none's), so that
// a handle of another pool is told from one of this pool by its entry.
inline uint32_t NextStringPoolTag()
{
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// One text of a pool. The text comes first, so an entry and its text share
// their address and a handle converts to its entry. Pools of one string type
// share the type, so a handle of another pool reads as an entry too.
template <class StringType> struct CStringPoolEntry
{
    StringType text;
    uint64_t hash;
    mutable int32_t refs;
    // The tag of the pool that holds the entry; 0 for a shared empty string.
    uint32_t pool;
};

template <class StringType, class LockPolicy> class CStringPool
{
public:
    using Handle = const StringType*;

    CStringPool() : m_tag(NextStringPoolTag()) { m_entries.max_load_factor(1.0f); }
    virtual ~CStringPool() = default;

    CStringPool(const CStringPool&) = delete;
    CStringPool& operator=(const CStringPool&) = delete;

    // The shared empty string of this pool.
    Handle Empty() const { return &m_empty.text; }
    bool IsEmpty(Handle handle) const { return handle == &m_empty.text; }

    // Finds or adds the entry of the text, counts one more reference and
    // returns its handle. The empty text is interned like any other; use
    // Assign for the shared empty string.
    Handle Intern(std::string_view text)
    {
        Guard hold(*this);
        return InternLocked(text);
    }

    // Sets a handle to the text (length -1: up to its terminating zero). An
    // empty text, or one whose first byte is zero, gives the shared empty
    // string; any other is interned. The handle's previous entry then loses
    // one reference. Returns the new handle.
    Handle Assign(Handle& handle, const char* text, ptrdiff_t length = -1)
    {
        Guard hold(*this);
        Handle next = Empty();
        if (text && length != 0 && text[0] != 0)
            next =
                InternLocked(std::string_view(text, length < 0 ? strlen(text) : static_cast<size_t>(length)));
        ReleaseLocked(handle);
        handle = next;
        return next;
    }

    // Makes target share source's entry (one more reference) and drops one
    // reference of target's previous entry.
    void Copy(Handle& target, Handle source)
    {
        if (target == source)
            return;
        Guard hold(*this);
        if (const Entry* entry = Find(source))
            ++entry->refs;
        else
            source = Empty();
        ReleaseLocked(target);
        target = source;
    }

    // Drops one reference of the handle's entry; the handle is unchanged.
    void Release(Handle handle)
    {
        if (!handle || IsEmpty(handle))
            return;
        Guard hold(*this);
        ReleaseLocked(handle);
    }

    // The estimated memory of the entries; it never decreases.
    int64_t GetByteCount() const { return m_bytes.load(std::memory_order_relaxed); }

    size_t GetEntryCount() const
    {
        Guard hold(*this);
        return m_entries.size();
    }

    // The reference count of the handle's entry; 0 for the empty string.
    int32_t GetRefCount(Handle handle) const
    {
        Guard hold(*this);
        const Entry* entry = Find(handle);
        return entry ? entry->refs : 0;
    }

private:
    using Entry = CStringPoolEntry<StringType>;
    static_assert(std::is_standard_layout_v<Entry>, "a handle must convert to its entry");

    struct Hasher
    {
        using is_transparent = void;
        size_t operator()(const Entry& entry) const { return static_cast<size_t>(entry.hash); }
        size_t operator()(std::string_view text) const { return static_cast<size_t>(PoolHash(text)); }
    };

    struct Equal
    {
        using is_transparent = void;
        static std::string_view View(const Entry& entry) { return entry.text; }
        static std::string_view View(std::string_view text) { return text; }
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return View(a) == View(b);
        }
    };

    class Guard
    {
    public:
        explicit Guard(const CStringPool& pool) : m_pool(pool)
        {
            if constexpr (LockPolicy::kLocks)
                m_pool.m_lock.Lock();
        }
        ~Guard()
        {
            if constexpr (LockPolicy::kLocks)
                m_pool.m_lock.Unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        const CStringPool& m_pool;
    };

    Handle InternLocked(std::string_view text)
    {
        auto found = m_entries.find(text);
        if (found == m_entries.end())
        {
            found = m_entries.insert(Entry{StringType(text), PoolHash(text), 0, m_tag}).first;
            m_bytes.fetch_add(PoolEntryBytes(text.size()), std::memory_order_relaxed);
        }
        ++found->refs;
        return &found->text;
    }

    // The entry holding the handle's text, or null for the empty string and
    // for a handle of another pool. Every handle a pool gives is the text of
    // an entry (the empty string's too), which entries never leave until the
    // pool goes.
    const Entry* Find(Handle handle) const
    {
        if (!handle || IsEmpty(handle))
            return nullptr;
        const Entry* entry = reinterpret_cast<const Entry*>(handle);
        return entry->pool == m_tag ? entry : nullptr;
    }

    void ReleaseLocked(Handle handle)
    {
        if (const Entry* entry = Find(handle))
            --entry->refs;
    }

    const uint32_t m_tag;
    std::unordered_set<Entry, Hasher, Equal> m_entries;
    std::atomic<int64_t> m_bytes{0};
    mutable CThreadCriticalSection m_lock;
    const Entry m_empty{StringType(), 0, 0, 0};
};

using SharedPool = CStringPool<utfstring, CThreadLock>;
using StyleSheetPool = CStringPool<utfstring, CNoLock>;
using PooledString = SharedPool::Handle;

// The shared pool, used by pages, links, headers and the HTTP client from
// every thread, and the style-sheet engine's pool, used only on the scan
// thread. Each is built on first use.
SharedPool& SharedStringPool();
StyleSheetPool& StyleSheetStringPool();

// Copies a handle of the shared pool into another.
void AssignPooledString(PooledString& target, PooledString source);
