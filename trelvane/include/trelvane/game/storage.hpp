#pragma once
// The solver's storage buffers: f32 lists in page-aligned memory mapped for each buffer, first
// touched by the worker pool in parallel.
#include <cstddef>
#include <span>
#include <vector>

namespace trelvane {

// A fixed-length list of f32 elements that starts at zero. Its memory comes straight from the
// operating system, which hands out zeroed pages, so creating one writes nothing; the cost of
// fresh memory is paid on the first touch of each page (see touch_pages).
class StorageBuffer {
  public:
    using value_type = float;
    using iterator = float*;
    using const_iterator = const float*;

    StorageBuffer() noexcept = default;
    // `count` zero elements; throws std::bad_alloc when the memory cannot be mapped.
    explicit StorageBuffer(std::size_t count);
    StorageBuffer(const StorageBuffer& other);
    StorageBuffer(StorageBuffer&& other) noexcept;
    StorageBuffer& operator=(const StorageBuffer& other);
    StorageBuffer& operator=(StorageBuffer&& other) noexcept;
    ~StorageBuffer();

    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    float& operator[](std::size_t i) noexcept { return data_[i]; }
    const float& operator[](std::size_t i) const noexcept { return data_[i]; }
    float* begin() noexcept { return data_; }
    float* end() noexcept { return data_ + size_; }
    const float* begin() const noexcept { return data_; }
    const float* end() const noexcept { return data_ + size_; }

    // A plain copy of the elements, for snapshots that outlive the game.
    operator std::vector<float>() const { return {begin(), end()}; }

    friend bool operator==(const StorageBuffer& a, const StorageBuffer& b) noexcept {
        return equal_elements(a, {b.begin(), b.end()});
    }
    friend bool operator==(const StorageBuffer& a, const std::vector<float>& b) noexcept {
        return equal_elements(a, b);
    }

  private:
    static bool equal_elements(const StorageBuffer& a, std::span<const float> b) noexcept;
    void release() noexcept;

    float* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_bytes_ = 0;
};

// Faults in every page of fresh buffers, their zeros kept, in chunks spread over the pool when
// called on one of its workers (in order on the calling thread elsewhere): the kernel's zeroing
// of fresh pages then runs on all workers at once, not page by page on one thread.
void touch_pages(std::span<StorageBuffer* const> buffers);

} // namespace trelvane
