#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

// Records added at the back and taken from the front, held in one ring whose
// size is a power of two, so that finding one by its place is a mask and a
// shift: the store does it for every line of a flood, and of every repaint.
// It grows as a vector does, and keeps its room once grown.
template <typename T> class RecordRing final {
public:
    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] T& operator[](size_t i) { return m_slots[(m_head + i) & m_mask]; }
    [[nodiscard]] const T& operator[](size_t i) const { return m_slots[(m_head + i) & m_mask]; }
    [[nodiscard]] T& front() { return (*this)[0]; }
    [[nodiscard]] const T& front() const { return (*this)[0]; }
    [[nodiscard]] T& back() { return (*this)[m_size - 1]; }
    [[nodiscard]] const T& back() const { return (*this)[m_size - 1]; }

    void push_back(const T& record) {
        if (m_size == capacity())
            grow();
        (*this)[m_size++] = record;
    }
    void pop_front() {
        m_head = (m_head + 1) & m_mask;
        --m_size;
    }
    void pop_back() { --m_size; }
    void clear() {
        m_head = 0;
        m_size = 0;
    }

private:
    [[nodiscard]] size_t capacity() const { return m_slots ? m_mask + 1 : 0; }
    void grow() {
        const size_t room = std::max<size_t>(64, 2 * capacity());
        auto grown = std::make_unique<T[]>(room);
        for (size_t i = 0; i < m_size; ++i)
            grown[i] = (*this)[i];
        m_slots = std::move(grown);
        m_mask = room - 1;
        m_head = 0;
    }

    std::unique_ptr<T[]> m_slots;
    size_t m_mask = 0;
    size_t m_head = 0;
    size_t m_size = 0;
};
