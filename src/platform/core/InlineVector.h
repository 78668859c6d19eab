// A list that keeps up to N elements inside itself and goes to the heap only beyond: copying or
// building a short one allocates nothing. For small plain values (points, numbers) that are copied
// about often, such as the corners of a way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace platform {

template <class T, size_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T>, "InlineVector holds plain values");

public:
    InlineVector() = default;
    InlineVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return size_ <= N ? inline_ : heap_.data(); }
    const T* data() const { return size_ <= N ? inline_ : heap_.data(); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    // The heap's storage, once used, is kept for later.
    void clear() {
        size_ = 0;
        heap_.clear();
    }
    void push_back(const T& v) {
        if (size_ < N) {
            inline_[size_++] = v;
            return;
        }
        if (size_ == N) heap_.assign(inline_, inline_ + N);
        heap_.push_back(v);
        ++size_;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

private:
    T inline_[N]{};
    std::vector<T> heap_;  // all the elements once there are more than N
    size_t size_ = 0;
};

}  // namespace platform
