// A counted reference to a device resource: holds one reference while it points at it, so a
// texture or buffer bound to the device or kept in a state block cannot vanish under it.
#pragma once

#include <utility>

namespace vesk::gfx {

template <class T>
class ResourceRef {
  public:
    ResourceRef() = default;
    explicit ResourceRef(T* resource) : resource_(resource) {
        if (resource_)
            resource_->AddRef();
    }
    ResourceRef(const ResourceRef& other) : ResourceRef(other.resource_) {}
    ResourceRef(ResourceRef&& other) noexcept
        : resource_(std::exchange(other.resource_, nullptr)) {}
    ResourceRef& operator=(ResourceRef other) noexcept {
        std::swap(resource_, other.resource_);
        return *this;
    }
    ~ResourceRef() {
        if (resource_)
            resource_->Release();
    }

    T* get() const { return resource_; }
    explicit operator bool() const { return resource_ != nullptr; }

  private:
    T* resource_ = nullptr;
};

}  // namespace vesk::gfx
