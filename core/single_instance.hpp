#pragma once

// A behaviour kept across scenes of which one lives at a time (the services' managers).

#include "core/engine.hpp"
#include "core/object.hpp"

namespace core {

// Call from Awake. The first to wake takes `slot` and is kept across scene loads; a later one
// destroys its own object. True for the one kept.
template <class T>
bool KeepSingleInstance(Ref<T>& slot, T& self) {
    if (T* existing = slot.get(); existing && existing != &self) {
        self.engine().Destroy(self.gameObject());
        return false;
    }
    slot = &self;
    self.engine().KeepAcrossScenes(self.gameObject());
    return true;
}

}  // namespace core
