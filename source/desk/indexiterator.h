// A forward iterator over a container that makes each item on request from its index (at(index)),
// so that a range-for can walk items that are not stored as such.
#pragma once

#include <iterator>
#include <type_traits>

template <typename Container> class IndexIterator
{
public:
    using value_type = std::decay_t<decltype(std::declval<const Container &>().at(0))>;
    using iterator_category = std::forward_iterator_tag;
    using difference_type = int;
    using pointer = void;
    using reference = value_type;

    IndexIterator(const Container *container, int index)
        : m_container(container)
        , m_index(index)
    { }
    value_type operator*() const { return m_container->at(m_index); }
    IndexIterator &operator++()
    {
        ++m_index;
        return *this;
    }
    bool operator==(const IndexIterator &other) const { return m_index == other.m_index; }
    bool operator!=(const IndexIterator &other) const { return m_index != other.m_index; }

private:
    const Container *m_container;
    int m_index;
};
