#pragma once
// An object of any type, held so that its holder chooses the thread that
// destroys it (CBackgroundRelease, CReleaseInbox).
#include <memory>
#include <utility>

struct CHeld
{
    virtual ~CHeld() = default;
};

template <class T> struct CHeldObject final : CHeld
{
    explicit CHeldObject(std::unique_ptr<T> object) : m_object(std::move(object)) {}
    std::unique_ptr<T> m_object;
};
