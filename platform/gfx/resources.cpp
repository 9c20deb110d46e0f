// Reference counting and the lock/unlock calls of textures and buffers. Locks take the
// device's call lock, so a lock never overlaps a draw on another thread.
#include "platform/gfx/resources.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "platform/gfx/backend.h"

namespace vesk::gfx {

// Takes over the device's shared call lock and backend, which every lock and unlock below goes
// through.
Resource::Resource(DeviceLink device)
    : deviceLock_(std::move(device.lock)), deviceBackend_(std::move(device.backend)) {}

namespace {

// Before a texture's memory changes: the draws that read it are done first.
void FinishDraws(Backend* backend) {
    // With no backend there are no kept draws to wait for.
    if (backend)
        backend->Finish();
}

}  // namespace

std::uint32_t Resource::AddRef() {
    // fetch_add returns the count before the increase, so one is added to report the new count.
    return references_.fetch_add(1) + 1;
}

std::uint32_t Resource::Release() {
    // fetch_sub gives the count before the decrease; at zero the object deletes itself, and only
    // the local `left` is used after that.
    std::uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

void ExpandLevel(Format format, TextureLevel& level) {
    std::size_t count = static_cast<std::size_t>(level.width) * level.height;
    // A8R8G8B8 is sampled straight from storage: expanded is not touched, so Texels reads storage
    // while it stays empty.
    if (format == Format::A8R8G8B8)
        return;
    level.expanded.resize(count);
    if (format == Format::X8R8G8B8) {
        for (std::size_t i = 0; i < count; ++i)
            level.expanded[i] = level.storage[i] | 0xFF000000u;
        return;
    }
    // The remaining formats hold 16-bit texels, read as width × height packed values.
    const auto* texels = reinterpret_cast<const std::uint16_t*>(level.storage.data());
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t t = texels[i];
        std::uint32_t a, r, g, b;
        if (format == Format::A4R4G4B4) {
            // Each nibble n becomes n × 17, so 0xF is full intensity.
            a = ((t >> 12) & 0xF) * 17;
            r = ((t >> 8) & 0xF) * 17;
            g = ((t >> 4) & 0xF) * 17;
            b = (t & 0xF) * 17;
        } else {  // R5G6B5
            a = 255;
            // Each field is widened by repeating its top bits below it, so 0 stays 0 and a full
            // field gives 0xFF: red 0x1F becomes 0xF8 | 0x7, green 0x3F becomes 0xFC | 0x3.
            r = ((t >> 11) & 0x1F) << 3 | ((t >> 13) & 0x7);
            g = ((t >> 5) & 0x3F) << 2 | ((t >> 9) & 0x3);
            b = (t & 0x1F) << 3 | ((t >> 2) & 0x7);
        }
        level.expanded[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

Texture::Texture(DeviceLink device, std::unique_ptr<Impl> impl)
    : Resource(std::move(device)), impl_(std::move(impl)) {
    // Shared by all textures and pre-incremented, so ids start at 1 and no two textures in the
    // process get the same one.
    static std::atomic<std::uint64_t> lastId{0};
    impl_->id = ++lastId;
}

Texture::~Texture() {
    // Lets a backend that keeps a copy keyed by this id drop it.
    if (impl_->onRelease)
        impl_->onRelease(impl_->id);
}

std::uint32_t Texture::GetLevelCount() const {
    return static_cast<std::uint32_t>(impl_->levels.size());
}
std::uint32_t Texture::Width(std::uint32_t level) const {
    // A level out of range reports 0 rather than failing.
    return level < impl_->levels.size() ? impl_->levels[level].width : 0;
}
std::uint32_t Texture::Height(std::uint32_t level) const {
    return level < impl_->levels.size() ? impl_->levels[level].height : 0;
}
Format Texture::GetFormat() const {
    return impl_->format;
}

// The flags argument is unused. A level already locked is refused, so one level is never handed
// out twice.
Result Texture::LockRect(std::uint32_t level, LockedRect* locked, std::uint32_t) {
    if (!locked || level >= impl_->levels.size())
        return Result::InvalidCall;
    std::lock_guard lock(*deviceLock_);
    TextureLevel& l = impl_->levels[level];
    if (l.locked)
        return Result::InvalidCall;
    // Kept draws that sample this level run now, before the caller can write the memory they read.
    FinishDraws(*deviceBackend_);
    l.locked = true;
    locked->pitch = static_cast<int>(l.pitch);
    locked->bits = l.storage.data();
    return Result::Ok;
}

Result Texture::UnlockRect(std::uint32_t level) {
    if (level >= impl_->levels.size())
        return Result::InvalidCall;
    std::lock_guard lock(*deviceLock_);
    TextureLevel& l = impl_->levels[level];
    if (!l.locked)
        return Result::InvalidCall;
    FinishDraws(*deviceBackend_);  // nor may one made while it was locked see the level move
    l.locked = false;
    // The ARGB copy is rebuilt from the new native bytes, then version is raised so a backend's
    // copy of the old contents counts as stale.
    ExpandLevel(impl_->format, l);
    ++impl_->version;
    return Result::Ok;
}

namespace {

Result LockBytes(std::vector<std::uint8_t>& bytes, bool& locked, std::uint32_t offset,
                 std::uint32_t size, void** data) {
    if (!data)
        return Result::InvalidCall;
    *data = nullptr;
    // A size of 0 means everything from offset to the end: with 100 bytes and offset 40 it becomes
    // 60.
    if (offset <= bytes.size() && size == 0)
        size = static_cast<std::uint32_t>(bytes.size() - offset);
    // The size is checked against what is left after offset rather than added to it, so a large
    // offset plus size cannot wrap around; on failure *data stays null.
    if (locked || offset > bytes.size() || size > bytes.size() - offset) {
        return Result::InvalidCall;
    }
    locked = true;
    *data = bytes.data() + offset;
    return Result::Ok;
}

}  // namespace

VertexBuffer::VertexBuffer(DeviceLink device, std::unique_ptr<Impl> impl)
    : Resource(std::move(device)), impl_(std::move(impl)) {}
VertexBuffer::~VertexBuffer() = default;

std::uint32_t VertexBuffer::Size() const {
    return static_cast<std::uint32_t>(impl_->bytes.size());
}

Result VertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t) {
    std::lock_guard lock(*deviceLock_);
    // Draws finish before their call returns, so a discard lock can hand out the same memory.
    return LockBytes(impl_->bytes, impl_->locked, offset, size, data);
}

Result VertexBuffer::Unlock() {
    std::lock_guard lock(*deviceLock_);
    // Unlocking a buffer that is not locked is an error, not a no-op.
    if (!impl_->locked)
        return Result::InvalidCall;
    impl_->locked = false;
    return Result::Ok;
}

IndexBuffer::IndexBuffer(DeviceLink device, std::unique_ptr<Impl> impl)
    : Resource(std::move(device)), impl_(std::move(impl)) {}
IndexBuffer::~IndexBuffer() = default;

std::uint32_t IndexBuffer::Size() const {
    return static_cast<std::uint32_t>(impl_->bytes.size());
}

Result IndexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t) {
    std::lock_guard lock(*deviceLock_);
    // The same rules as a vertex buffer lock; the flags argument is ignored.
    return LockBytes(impl_->bytes, impl_->locked, offset, size, data);
}

Result IndexBuffer::Unlock() {
    std::lock_guard lock(*deviceLock_);
    if (!impl_->locked)
        return Result::InvalidCall;
    impl_->locked = false;
    return Result::Ok;
}

}  // namespace vesk::gfx
