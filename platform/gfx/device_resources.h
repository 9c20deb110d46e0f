// The device's resources as the show holds them: textures, vertex buffers and index buffers,
// reference counted and released by their owner with Release(). Their memory is in
// resources.h; the device that creates them in device.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gfx/types.h"

namespace vesk::gfx {

class Device;
class Backend;

// What a resource keeps of the device that made it, shared so that a resource released after the
// device is safe.
struct DeviceLink {
    std::shared_ptr<std::mutex> lock;  // the device's call lock
    // The device's backend while the device lives, else null (read under `lock`).
    std::shared_ptr<Backend*> backend;
};

// Reference counting shared by every resource: a new resource has one reference.
class Resource {
  public:
    virtual ~Resource() = default;
    std::uint32_t AddRef();
    std::uint32_t Release();  // the resource is destroyed when this returns 0

  protected:
    explicit Resource(DeviceLink device);
    std::shared_ptr<std::mutex> deviceLock_;
    std::shared_ptr<Backend*> deviceBackend_;

  private:
    std::atomic<std::uint32_t> references_{1};
};

// A 2D texture with a chain of levels, each half the size of the one before (down to 1 × 1).
class Texture : public Resource {
  public:
    std::uint32_t GetLevelCount() const;
    std::uint32_t Width(std::uint32_t level = 0) const;
    std::uint32_t Height(std::uint32_t level = 0) const;
    Format GetFormat() const;
    Result LockRect(std::uint32_t level, LockedRect* locked, std::uint32_t flags = 0);
    Result UnlockRect(std::uint32_t level);

    struct Impl;
    Impl* impl() { return impl_.get(); }
    ~Texture() override;

  private:
    friend class Device;
    Texture(DeviceLink device, std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Raw vertex bytes; the vertex format is given at draw time.
class VertexBuffer : public Resource {
  public:
    std::uint32_t Size() const;
    // Locks [offset, offset + size) (size 0: to the end); *data points at offset.
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags = 0);
    Result Unlock();

    struct Impl;
    Impl* impl() { return impl_.get(); }
    ~VertexBuffer() override;

  private:
    friend class Device;
    VertexBuffer(DeviceLink device, std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// 16-bit indices.
class IndexBuffer : public Resource {
  public:
    std::uint32_t Size() const;  // bytes
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags = 0);
    Result Unlock();

    struct Impl;
    Impl* impl() { return impl_.get(); }
    ~IndexBuffer() override;

  private:
    friend class Device;
    IndexBuffer(DeviceLink device, std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::gfx
