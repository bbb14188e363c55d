#pragma once
// The solver's storage buffers: fixed-length lists (f32, or the 16-bit integers of scaled rows)
// in page-aligned memory mapped for each buffer, first touched by the worker pool in parallel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace trelvane {

// A stop asked between the steps of long work (the storage's first touch, the solve's walks),
// possibly from several threads at once: it must be cheap and thread-safe (an atomic load).
using AbandonTest = std::function<bool()>;

// How the storage buffers hold their elements.
enum class StorageFormat : std::uint8_t {
    Float32,  // one f32 per element
    Scaled16, // per node slice one f32 scale, then one 16-bit integer per element
};
inline constexpr StorageFormat kDefaultStorageFormat = StorageFormat::Scaled16;

namespace storage_detail {
// Page-rounded anonymous memory that reads as zero; throws std::bad_alloc when it cannot be
// mapped (or `bytes` is past what can be mapped). Returns the mapped length.
void* map_zeroed_bytes(std::size_t bytes, std::size_t& mapped);
void unmap_bytes(void* p, std::size_t mapped) noexcept;
} // namespace storage_detail

// A fixed-length list of elements that starts at zero. Its memory comes straight from the
// operating system, which hands out zeroed pages, so creating one writes nothing; the cost of
// fresh memory is paid on the first touch of each page (see touch_pages).
template <class T>
class BasicStorageBuffer {
  public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    BasicStorageBuffer() noexcept = default;
    // `count` zero elements; throws std::bad_alloc when the memory cannot be mapped.
    explicit BasicStorageBuffer(std::size_t count) {
        if (count == 0) return;
        if (count > SIZE_MAX / 2 / sizeof(T)) throw std::bad_alloc();
        data_ = static_cast<T*>(storage_detail::map_zeroed_bytes(count * sizeof(T), mapped_));
        size_ = count;
    }
    BasicStorageBuffer(const BasicStorageBuffer& other) : BasicStorageBuffer(other.size_) {
        if (size_ != 0) std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    BasicStorageBuffer(BasicStorageBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          mapped_(std::exchange(other.mapped_, 0)) {}
    BasicStorageBuffer& operator=(const BasicStorageBuffer& other) {
        if (this != &other) *this = BasicStorageBuffer(other);
        return *this;
    }
    BasicStorageBuffer& operator=(BasicStorageBuffer&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            mapped_ = std::exchange(other.mapped_, 0);
        }
        return *this;
    }
    ~BasicStorageBuffer() { release(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    std::span<std::byte> bytes() noexcept {
        return std::as_writable_bytes(std::span(data_, size_));
    }

    // A plain copy of the elements, for snapshots that outlive the game.
    operator std::vector<T>() const { return {begin(), end()}; }

    friend bool operator==(const BasicStorageBuffer& a, const BasicStorageBuffer& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const BasicStorageBuffer& a, const std::vector<T>& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    void release() noexcept {
        if (data_ != nullptr) storage_detail::unmap_bytes(data_, mapped_);
        data_ = nullptr;
        size_ = 0;
        mapped_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

using StorageBuffer = BasicStorageBuffer<float>;
// The 16-bit buffers of scaled rows: cumulative strategies unsigned, regrets and values signed.
using UnsignedWordBuffer = BasicStorageBuffer<std::uint16_t>;
using SignedWordBuffer = BasicStorageBuffer<std::int16_t>;

// Faults in every page of fresh buffers, their zeros kept, in chunks spread over the pool when
// called on one of its workers (in order on the calling thread elsewhere): the kernel's zeroing
// of fresh pages then runs on all workers at once, not page by page on one thread. Touching the
// pages is what makes the memory resident, so `stop` is asked before each chunk (8 MiB, a few
// milliseconds): once it is true no further chunk is touched and the call returns false, the
// pages touched so far still resident for the caller to release.
bool touch_pages(std::span<const std::span<std::byte>> regions, const AbandonTest& stop = {});
void touch_pages(std::span<StorageBuffer* const> buffers);
// Hands the pages of buffers back to the system, in chunks spread over the pool as touch_pages
// does and over up to seven threads of its own beside it: one thread gives memory back at 5 to
// 9 GB/s on an idle machine, no faster than another program can take it, and a small pool on a
// busy one far slower. The buffers stay mapped and read as zero.
void discard_pages(std::span<const std::span<std::byte>> regions);

} // namespace trelvane
