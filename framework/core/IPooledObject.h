#pragma once
// Implemented by a component on a pooled object (or on one of its children): names the object's
// group in the ObjectPool and resets it when it is handed out again.

#include <cstdint>

namespace Telvo {

class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    [[nodiscard]] virtual std::int32_t categoryType() const = 0;
    [[nodiscard]] virtual std::int32_t entityType() const = 0;
    // Hands the object back (normally through ObjectPool::release).
    virtual void release() = 0;
    // Resets the object's state when it is handed out again (not for a newly made object).
    virtual void prepareForReuse() = 0;

protected:
    IPooledObject() = default;
    IPooledObject(const IPooledObject&) = default;
    IPooledObject& operator=(const IPooledObject&) = default;
};

}  // namespace Telvo
