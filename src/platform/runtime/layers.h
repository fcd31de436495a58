// The physics layers of a runtime by name: which layer an object is on, and masks for queries.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

// Named physics layers, 0..31. Unknown names give -1, which as a mask selects every layer.
class Layers {
public:
    static constexpr int kCount = 32;
    Layers();
    void SetName(int layer, std::string name);
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    // Bit mask of the named layers (unknown names are skipped).
    int GetMask(std::initializer_list<std::string_view> names) const;

private:
    std::string names_[kCount];
};

}  // namespace Kestrel::Engine
