// The per-thread scratch stack behind ScratchFrame.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "trelvane/pool.hpp"

namespace trelvane {

namespace {

// Bump allocator over a list of blocks: take only moves the position forward, and a ScratchFrame
// rewinds it by putting back the saved `block` and `used`. Blocks stay allocated after a rewind,
// so later frames on the thread reuse them.
class ScratchStack {
  public:
    static constexpr std::size_t kAlign = 64;
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    std::size_t block = 0; // the block being filled
    std::size_t used = 0;  // bytes taken from it

    void* take(std::size_t bytes) {
        // Rounded up to a multiple of 64, so `used` stays one too and the returned pointer keeps
        // the block's alignment: 1 becomes 64, 65 becomes 128.
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        if (blocks_.empty()) blocks_.push_back(make_block(std::max(bytes, kBlockBytes)));
        // Growing `blocks_` moves only the owning pointers, so storage already handed out stays
        // put.
        if (used + bytes > blocks_[block].size) {
            // Blocks above the current one hold nothing live, so one too small is replaced.
            ++block;
            used = 0;
            if (block == blocks_.size())
                blocks_.push_back(make_block(std::max(bytes, kBlockBytes)));
            else if (blocks_[block].size < bytes)
                blocks_[block] = make_block(bytes);
        }
        void* p = blocks_[block].data.get() + used;
        used += bytes;
        return p;
    }

  private:
    struct Deleter {
        void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t{kAlign}); }
    };
    struct Block {
        std::unique_ptr<std::byte[], Deleter> data;
        std::size_t size = 0;
    };
    static Block make_block(std::size_t bytes) {
        return {std::unique_ptr<std::byte[], Deleter>(
                    static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{kAlign}))),
                bytes};
    }
    std::vector<Block> blocks_;
};

thread_local ScratchStack t_scratch;

} // namespace

ScratchFrame::ScratchFrame() noexcept : block_(t_scratch.block), used_(t_scratch.used) {}

// Everything taken since the constructor may be handed out again from here, so frames must end in
// reverse order of creation, on the thread that made them.
ScratchFrame::~ScratchFrame() {
    t_scratch.block = block_;
    t_scratch.used = used_;
}

void* ScratchFrame::take_bytes(std::size_t bytes) {
    return t_scratch.take(bytes);
}

} // namespace trelvane
