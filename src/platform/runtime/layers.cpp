/*
 * Keeps a table of 32 layer names indexed by layer number and turns names into indexes or bit
 * masks by linear search, so a name given to two layers resolves to the lower one.
 */
#include "platform/runtime/layers.h"

#include <stdexcept>

namespace Kestrel::Engine {

Layers::Layers() { names_[0] = "Default"; }

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) throw std::out_of_range("layer index must be 0..31");
    names_[layer] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kCount ? names_[layer] : none;
}

int Layers::GetMask(std::initializer_list<std::string_view> names) const {
    int mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

}  // namespace Kestrel::Engine
