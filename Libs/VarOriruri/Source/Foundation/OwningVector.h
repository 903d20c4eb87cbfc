#pragma once
// A vector that owns its elements: each is added as a std::unique_ptr and
// deleted with the vector, or given back to a caller as a std::unique_ptr.
// Reading it hands out plain pointers, so the many readers of a model
// collection loop over `T*` and never see who owns what:
//
//     COwningVector<CLink> links;
//     links.push_back(std::make_unique<CLink>());
//     for (CLink* link : links) ...
//     std::unique_ptr<CLink> taken = links.Release(link);
//
// An element may be none (a damaged document's empty entry).
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T> class COwningVector
{
    using Slots = std::vector<std::unique_ptr<T>>;

public:
    // A random-access iterator whose elements are the plain pointers.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(typename Slots::const_iterator slot) : m_slot(slot) {}

        T* operator*() const { return m_slot->get(); }
        T* operator[](difference_type offset) const { return m_slot[offset].get(); }
        const_iterator& operator++()
        {
            ++m_slot;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_slot++); }
        const_iterator& operator--()
        {
            --m_slot;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_slot--); }
        const_iterator& operator+=(difference_type offset)
        {
            m_slot += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset)
        {
            m_slot -= offset;
            return *this;
        }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_slot - b.m_slot;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) = default;
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) = default;

    private:
        typename Slots::const_iterator m_slot;
    };
    using iterator = const_iterator;
    using value_type = T*;
    using size_type = size_t;

    COwningVector() = default;
    COwningVector(COwningVector&&) noexcept = default;
    COwningVector& operator=(COwningVector&&) noexcept = default;
    COwningVector(const COwningVector&) = delete;
    COwningVector& operator=(const COwningVector&) = delete;

    size_t size() const { return m_slots.size(); }
    size_t capacity() const { return m_slots.capacity(); }
    bool empty() const { return m_slots.empty(); }
    T* operator[](size_t index) const { return m_slots[index].get(); }
    T* front() const { return m_slots.front().get(); }
    T* back() const { return m_slots.back().get(); }
    const_iterator begin() const { return const_iterator(m_slots.cbegin()); }
    const_iterator end() const { return const_iterator(m_slots.cend()); }

    void reserve(size_t count) { m_slots.reserve(count); }
    void shrink_to_fit() { m_slots.shrink_to_fit(); }
    // Takes the element (none allowed) and returns it.
    T* push_back(std::unique_ptr<T> element)
    {
        m_slots.push_back(std::move(element));
        return m_slots.back().get();
    }
    // Gives the element back to the caller and takes it out; none when the
    // vector does not hold it.
    std::unique_ptr<T> Release(const T* element)
    {
        for (auto slot = m_slots.begin(); slot != m_slots.end(); ++slot)
            if (slot->get() == element)
            {
                std::unique_ptr<T> taken = std::move(*slot);
                m_slots.erase(slot);
                return taken;
            }
        return nullptr;
    }
    // Deletes the element at the index and takes it out.
    void EraseAt(size_t index) { m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(index)); }
    // Deletes every element.
    void clear() { m_slots.clear(); }
    // The elements as plain pointers, in order.
    std::vector<T*> Pointers() const { return std::vector<T*>(begin(), end()); }

private:
    Slots m_slots;
};
